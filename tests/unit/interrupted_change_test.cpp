/*
 * Checks how a change of clock type that was cut off partway is settled by a later run. A record
 * of the change is written as text and read back; the clock's reading, the machine's moment and,
 * where there is one, the system clock beside it then tell whether the step was made. The outcome
 * goes into line one of the configuration and the record is removed. The first tests work on plain
 * values, while those on the fixture take the same path over an in-memory platform that holds both
 * files.
 */
#include "common/interrupted_change.h"

#include <gtest/gtest.h>

#include "common/clock_type_change.h"
#include "tests/fakes/memory_platform.h"
#include "tests/unit/sample_config.h"

namespace kw {
namespace {

// Machine moments count nanoseconds: 100 * SECOND appears in the record as since-boot
// 100000000000.
constexpr std::int64_t SECOND = 1'000'000'000;
constexpr const char* DIR = "cfg/";

// Takes the date first, as the record's lines do, although Moment holds the time first. Dates are
// month-day-year.
Moment at(std::string_view date, std::string_view time) {
  return {TimeFields::from_time_text(time), DateFields::from_date_text(date)};
}

// The two readings lie an hour apart, so a tolerance of two seconds can never match both.
ChangeRecord spring_record() {
  return {ClockType::winter, ClockType::summer, at("03-26-1995", "02:30:00"),
          at("03-26-1995", "03:30:00"), MachineMoment{"boot-1", 100 * SECOND, 796181400 * SECOND}};
}

TEST(ChangeRecord, ReadsBackWhatItWrites) {
  ChangeRecord record = spring_record();
  std::string text = change_record_text(record);
  // The whole text is pinned, including the order of its lines and the final line feed, because
  // reading back depends on both ends agreeing.
  EXPECT_EQ(text,
            "change of clock type\nfrom W\nto S\nclock-before 03-26-1995 02:30:00\n"
            "clock-after 03-26-1995 03:30:00\nboot boot-1\nsince-boot 100000000000\n"
            "system-clock 796181400000000000\n");
  std::optional<ChangeRecord> back = change_record_from(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->before, record.before);
  EXPECT_EQ(back->after, record.after);
  EXPECT_EQ(back->at.boot, "boot-1");
  EXPECT_EQ(back->at.since_boot, record.at.since_boot);
}

TEST(ChangeRecord, AnythingButAWholeRecordIsNone) {
  std::string whole = change_record_text(spring_record());
  for (const std::string& text : {
           // Only the final line feed is missing here and every value is still legible, yet the
           // text must be refused: that line feed is what shows the record was written to its end.
           whole.substr(0, whole.size() - 1),           // cut short
           whole.substr(0, whole.find("clock-after")),  // lines missing
           std::string("from S\nto S\n"),               // no first line
           whole + "more\n",                            // a line too many
           "change of clock type\nfrom W\nto W" + whole.substr(whole.find("\nclock-before")),
           "change of clock type\nfrom W\nto S\nclock-before 13-26-1995 02:30:00" +
               whole.substr(whole.find("\nclock-after")),
       }) {
    EXPECT_FALSE(change_record_from(text)) << text;
  }
}

// A system clock beside whose fields stand at the offset of `carries`.
class MeasuredBeside : public SystemClockBeside {
 public:
  explicit MeasuredBeside(std::optional<ClockType> carries) : carries_(carries) {}
  // An empty answer is ambiguous: it comes both when the fields agree with `recorded` and when
  // nothing is known. Asked about winter, winter fields and unsynchronised ones both give none;
  // asked about summer, winter fields give winter and unsynchronised ones still give none.
  std::optional<ClockType> type_moved_elsewhere(ClockType recorded) override {
    return carries_ != recorded ? carries_ : std::nullopt;
  }
  std::optional<ClockType> set_change_made_twice_right(ClockType) override {
    return std::nullopt;
  }
  bool step_stale_system_clock(ClockType) override { return false; }
  void note_clock_type(ClockType) override {}
  std::string zone_keeping_no_summer_time() override { return ""; }

 private:
  std::optional<ClockType> carries_;
};

TEST(FindStep, TheReadingTellsWithinTwoSecondsOfExactlyOneCandidate) {
  ChangeRecord record = spring_record();
  // The record was made 100 seconds after boot, so 160 in the same boot means 60 seconds have
  // passed and the candidates become 02:31:00 and 03:31:00. A reading of 03:30:58 is two seconds
  // off and counts as made; 03:30:57 is three off and tells nothing.
  MachineMoment same_boot_later{"boot-1", 160 * SECOND, 0};  // a minute on
  // Time since boot starts afresh with each boot, so these 5 seconds cannot be set against the
  // record's 100.
  MachineMoment next_boot{"boot-2", 5 * SECOND, 0};
  MeasuredBeside summer_fields(ClockType::summer);
  MeasuredBeside winter_fields(ClockType::winter);
  MeasuredBeside not_synchronised(std::nullopt);
  struct Row {
    ClockRunning running;
    const char* now;
    MachineMoment machine;
    // Null where there is no system clock beside to ask; find_step has to accept that.
    SystemClockBeside* beside;
    StepFound expected;
  } rows[] = {
      {ClockRunning::stopped, "03:30:00", next_boot, nullptr, StepFound::made},
      {ClockRunning::stopped, "02:30:00", next_boot, nullptr, StepFound::not_made},
      {ClockRunning::stopped, "03:30:02", next_boot, nullptr, StepFound::made},
      {ClockRunning::stopped, "03:30:03", next_boot, nullptr, StepFound::unknown},
      {ClockRunning::stopped, "04:30:00", next_boot, nullptr, StepFound::unknown},
      {ClockRunning::on_its_own, "03:31:00", same_boot_later, nullptr, StepFound::made},
      {ClockRunning::on_its_own, "03:30:58", same_boot_later, nullptr, StepFound::made},
      {ClockRunning::on_its_own, "03:30:57", same_boot_later, nullptr, StepFound::unknown},
      {ClockRunning::on_its_own, "02:31:02", same_boot_later, nullptr, StepFound::not_made},
      {ClockRunning::on_its_own, "02:31:03", same_boot_later, nullptr, StepFound::unknown},
      // After a restart only the fields against a synchronised system clock tell.
      {ClockRunning::on_its_own, "03:30:00", next_boot, nullptr, StepFound::unknown},
      {ClockRunning::on_its_own, "03:40:00", next_boot, &summer_fields, StepFound::made},
      {ClockRunning::on_its_own, "03:40:00", next_boot, &winter_fields, StepFound::not_made},
      {ClockRunning::on_its_own, "03:40:00", next_boot, &not_synchronised, StepFound::unknown},
      // A clock file that runs goes on with the system clock, in any boot.
      {ClockRunning::with_system_clock, "03:32:00",
       MachineMoment{"boot-2", 0, (796181400 + 120) * SECOND}, nullptr, StepFound::made},
      {ClockRunning::with_system_clock, "02:32:00",
       MachineMoment{"boot-2", 0, (796181400 + 120) * SECOND}, nullptr, StepFound::not_made},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(find_step(record, row.running, at("03-26-1995", row.now), row.machine, row.beside),
              row.expected)
        << row.now << " in " << row.machine.boot;
  }
}

// Starts in the state left by a run that stopped between the step and the rewrite: the clock
// already shows 03:30:00 while line one still names winter, both in `config` and in the file.
struct ChangeRun : ::testing::Test {
  ChangeRun() : platform("03-26-1995", "03:30:00") {
    config = read_config_text(sample_config_text());
    record_clock_type(config, ClockType::winter);
    platform.files.files["cfg/Kronwave.cfg"] = config_text(config);
  }
  // Puts the record in place directly, as if an earlier run had left it behind.
  void lay_record(const ChangeRecord& record) {
    platform.files.files[change_record_path(DIR)] = change_record_text(record);
  }
  testing::MemoryPlatform platform;
  ConfigFile config;
};

TEST_F(ChangeRun, ASettledStepIsRecordedInLineOneAndTheRecordGoes) {
  lay_record(spring_record());
  EXPECT_EQ(settle_interrupted_change(platform.os, DIR, config, Program::tool),
            Settlement::settled);
  EXPECT_EQ(named_clock_type(config), ClockType::summer);
  EXPECT_EQ(named_clock_type(read_config_text(platform.files.files["cfg/Kronwave.cfg"])),
            ClockType::summer);
  EXPECT_FALSE(platform.files.file_exists(change_record_path(DIR)));
  // Settling only reads the clock. Setting it again could move it a second time.
  EXPECT_EQ(platform.clock.sets, 0);
}

TEST_F(ChangeRun, AClockThatCannotTellLeavesTheRecordAndLineOne) {
  ChangeRecord record = spring_record();
  // The clock's 03:30:00 is now an hour past one candidate and an hour and a half short of the
  // other.
  record.after = at("03-26-1995", "05:00:00");  // the clock shows neither
  lay_record(record);
  EXPECT_EQ(settle_interrupted_change(platform.os, DIR, config, Program::tool),
            Settlement::unsettled);
  EXPECT_EQ(named_clock_type(config), ClockType::winter);
  EXPECT_TRUE(change_unsettled(platform.files, DIR));
  // When the clock cannot tell, the caller names the type; that alone is enough to update line one
  // and drop the record.
  EXPECT_TRUE(settle_change_as(platform.os, DIR, config, Program::guard, ClockType::summer));
  EXPECT_EQ(named_clock_type(config), ClockType::summer);
  EXPECT_FALSE(change_unsettled(platform.files, DIR));
}

TEST_F(ChangeRun, AWholeChangeLeavesNoRecordAndNoSignalHeld) {
  // The fixture's clock stands at the reading after the step, so it is put back for the change to
  // start from.
  platform.clock.stand_at("03-26-1995", "02:30:00");
  ErrorPath error_path;
  bool record_there_at_step = false;
  change_clock_type({platform.os, DIR, config, error_path},
                    {at("03-26-1995", "02:30:00"), at("03-26-1995", "03:30:00"), ClockType::winter,
                     ClockType::summer},
                    [&] {
                      // Looked up while the callback runs, since the record is gone once the
                      // change returns. A run stopped at this point would leave it for the next
                      // one to settle.
                      record_there_at_step = change_unsettled(platform.files, DIR);
                      EXPECT_EQ(platform.system.holds, 1);
                    });
  EXPECT_TRUE(record_there_at_step);
  EXPECT_FALSE(change_unsettled(platform.files, DIR));
  EXPECT_EQ(platform.system.holds, 0);
  EXPECT_EQ(platform.clock.clock_time_text(), "03:30:00");
  EXPECT_EQ(named_clock_type(read_config_text(platform.files.files["cfg/Kronwave.cfg"])),
            ClockType::summer);
}

TEST_F(ChangeRun, ARewriteThatFailsTakesTheStepBackToTheTypeBefore) {
  platform.clock.stand_at("03-26-1995", "02:30:00");
  // Only the configuration refuses writing; the record can still be laid, so the failure comes at
  // the rewrite.
  platform.files.unwritable.insert("cfg/Kronwave.cfg");
  // This handler does nothing but end the program, so the clock's return to 02:30:00 checked below
  // is the work of change_clock_type itself. It is given the same error_path object that
  // run_with_error_path holds in force.
  ErrorPath error_path = [] { end_program(ExitStatus::failed); };
  EXPECT_THROW(run_with_error_path(error_path,
                                   [&] {
                                     change_clock_type({platform.os, DIR, config, error_path},
                                                       {at("03-26-1995", "02:30:00"),
                                                        at("03-26-1995", "03:30:00"),
                                                        ClockType::winter, ClockType::summer},
                                                       [] {});
                                   }),
               ProgramEnd);
  EXPECT_EQ(platform.clock.clock_time_text(), "02:30:00");
  EXPECT_EQ(platform.clock.last_type, ClockType::winter);
  // The record stays for the next run, which finds the step taken back.
  ConfigFile next_run = read_config_text(platform.files.files["cfg/Kronwave.cfg"]);
  // The clock shows the reading before the step, so the step counts as not made and winter stands.
  // The configuration is still unwritable, so settling must not depend on a successful rewrite.
  EXPECT_EQ(settle_interrupted_change(platform.os, DIR, next_run, Program::guard),
            Settlement::settled);
  EXPECT_EQ(named_clock_type(next_run), ClockType::winter);
  EXPECT_FALSE(change_unsettled(platform.files, DIR));
}

}  // namespace
}  // namespace kw

/* The guest's readings for the machine test, in one static binary:
 *   kw-probe edge    waits for the RTC's next second and prints its fields
 *                    (as seconds, read as if UTC) and CLOCK_BOOTTIME then
 *   kw-probe read    the RTC (at a second's edge), the system clock, the
 *                    kernel's zone offset (sys_tz) and NTP status, with
 *                    CLOCK_BOOTTIME
 *   kw-probe set T   steps the system clock to T only
 *   kw-probe sync T [kernel|timesyncd]
 *                    steps the system clock to T (seconds of true UTC at a
 *                    CLOCK_BOOTTIME, given as "UTC@BOOTTIME"); with kernel
 *                    (chrony, ntpd) marks it synchronised for the kernel
 *                    (STA_UNSYNC cleared, small error), so that the kernel
 *                    writes the RTC every eleven minutes; with timesyncd
 *                    leaves STA_UNSYNC set, as systemd-timesyncd does
 *                    where the RTC is kept in local time.
 */
#include <fcntl.h>
#include <linux/rtc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <sys/timex.h>
#include <time.h>
#include <unistd.h>

static double now(clockid_t id) {
  struct timespec ts;
  clock_gettime(id, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

static long long rtc_seconds(int fd) {
  struct rtc_time r;
  if (ioctl(fd, RTC_RD_TIME, &r) != 0) {
    return -1;
  }
  struct tm t = {.tm_sec = r.tm_sec,
                 .tm_min = r.tm_min,
                 .tm_hour = r.tm_hour,
                 .tm_mday = r.tm_mday,
                 .tm_mon = r.tm_mon,
                 .tm_year = r.tm_year};
  return (long long)timegm(&t);
}

/* The RTC at the moment its second changes, and CLOCK_BOOTTIME then. */
static int rtc_edge(long long* fields, double* boottime) {
  int fd = open("/dev/rtc0", O_RDONLY);
  if (fd < 0) {
    perror("/dev/rtc0");
    return 1;
  }
  long long first = rtc_seconds(fd);
  long long s = first;
  for (int i = 0; i < 2000 && s == first; i++) {
    usleep(1000);
    s = rtc_seconds(fd);
  }
  *boottime = now(CLOCK_BOOTTIME);
  *fields = s;
  close(fd);
  return s < 0;
}

int main(int argc, char** argv) {
  const char* what = argc > 1 ? argv[1] : "read";
  long long fields = 0;
  double boottime = 0;
  if (strcmp(what, "edge") == 0) {
    if (rtc_edge(&fields, &boottime)) return 1;
    printf("rtc_edge=%lld boottime_edge=%.6f\n", fields, boottime);
    return 0;
  }
  if (strcmp(what, "read") == 0) {
    int bad = rtc_edge(&fields, &boottime);
    double realtime = now(CLOCK_REALTIME);
    double monotonic = now(CLOCK_MONOTONIC);
    struct timeval tv;
    struct timezone tz;
    gettimeofday(&tv, &tz);
    struct timex tx = {0};
    int state = adjtimex(&tx);
    printf(
        "boottime=%.6f monotonic=%.6f realtime=%.6f rtc=%lld rtc_ok=%d minuteswest=%d "
        "dsttime=%d ntp_status=0x%x ntp_state=%d\n",
        boottime, monotonic, realtime, fields, !bad, tz.tz_minuteswest, tz.tz_dsttime, tx.status,
        state);
    return 0;
  }
  if ((strcmp(what, "sync") == 0 || strcmp(what, "set") == 0) && argc > 2) {
    double utc = 0, at = 0;
    if (sscanf(argv[2], "%lf@%lf", &utc, &at) != 2) return 2;
    double t = utc + (now(CLOCK_BOOTTIME) - at);
    struct timespec ts = {(time_t)t, (long)((t - (time_t)t) * 1e9)};
    if (clock_settime(CLOCK_REALTIME, &ts) != 0) {
      perror("clock_settime");
      return 1;
    }
    if (strcmp(what, "set") == 0) return 0;
    int kernel = argc < 4 || strcmp(argv[3], "timesyncd") != 0;
    struct timex tx = {.modes = ADJ_STATUS | ADJ_MAXERROR | ADJ_ESTERROR,
                       .status = kernel ? STA_PLL : STA_PLL | STA_UNSYNC | STA_NANO,
                       .maxerror = 10000,
                       .esterror = 1000};
    if (adjtimex(&tx) < 0) {
      perror("adjtimex");
      return 1;
    }
    printf("synchronised: ntp_status=0x%x\n", tx.status);
    return 0;
  }
  fprintf(
      stderr,
      "usage: kw-probe edge | read | set UTC@BOOTTIME | sync UTC@BOOTTIME [kernel|timesyncd]\n");
  return 2;
}

// Files that appear whole: a new text is written to a file of its own in the
// same directory first, and only then takes the file's name, so a program
// killed at any moment leaves the old text or the new one, never an empty or
// cut-short file.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace kw {

// The directory of the file at `path`: "." for a bare name.
std::string directory_of(const std::string& path);

// Replaces the file at `path` (already resolved; a symbolic link is
// followed, so the link stays) with `text`, keeping its permission bits and,
// where this user may give them, its owner and group.
// With `flush_to_disk` the new text is on the disk before it takes the
// name. A failure leaves the old file as it was; no new file is left.
void replace_file_whole(const std::string& path, std::string_view text, bool flush_to_disk);

// Creates the file at `path` holding `text`; false, with nothing written,
// when a file of that name exists already. A failure leaves no new file.
bool create_file_whole(const std::string& path, std::string_view text);

// Removes the file and flushes its directory, so that the removal outlasts a
// power cut; a file that is not there is no failure. False, with errno set,
// when it cannot be removed.
bool remove_file_whole(const std::string& path);

// Puts a new empty file of `mode`, given to `owner` where this user may, in
// the place of the entry `path` (already resolved; a symbolic link there is
// replaced, not followed). A failure throws OperationFailed.
void replace_with_private_file(const std::string& path, mode_t mode, uid_t owner);

}  // namespace kw

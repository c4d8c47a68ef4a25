// Buffer sizes shared by the program's records and the steps that fill them.
#pragma once

// Window titles are read with this limit (at most 1023 bytes and the ending zero).
// The platform cuts a longer title on a UTF-8 character boundary.
constexpr int kTitleLimit = 1024;

// Sound file paths hold any real path; they are read with this limit so that a long
// path is never cut silently.
constexpr int kPathLimit = 4096;

// Text keys of the settings file other than the sound paths are read with this limit.
constexpr int kTextKeyLimit = 128;

// The reminder text: at most 128 characters (not bytes: a UTF-8 character takes up to
// four), read and written through a buffer with room for all of them and the ending zero.
constexpr int kReminderChars = 128;
constexpr int kReminderLimit = kReminderChars * 4 + 1;

// The decorated title: the items (time, resources, memory with their separators take at
// most 27 bytes) in front of a saved title of up to kTitleLimit - 1 bytes.
constexpr int kTitleItemsRoom = 32;

// Control ids of the Settings dialog, shared by its template and its procedure.
#pragma once

constexpr int IDC_ALARM_HOUR = 9001;
constexpr int IDC_ALARM_MINUTE = 9002;
constexpr int IDC_ENABLE_HOURLY = 9003;
constexpr int IDC_ALARM_ONCE = 9004;
// This radio button has no text of its own: the edit field IDC_CHIME_COUNT and the label
// IDC_TIMES_LABEL stand to its right, so the row reads "2 Times".
constexpr int IDC_ALARM_COUNT = 9005;
constexpr int IDC_CHIME_COUNT = 9006;
constexpr int IDC_HOURLY_ONCE = 9007;
constexpr int IDC_HOURLY_BY_HOUR = 9008;
constexpr int IDC_SHOW_MEMORY = 9009;
constexpr int IDC_SHOW_RESOURCES = 9010;
constexpr int IDC_SHOW_TIME = 9011;
constexpr int IDC_12_HOUR = 9012;
constexpr int IDC_24_HOUR = 9013;
constexpr int IDC_ENABLE_ALARM = 9014;
constexpr int IDC_SOUND_CARD = 9015;
constexpr int IDC_NO_SOUND_CARD = 9016;
constexpr int IDC_BUILTIN_SOUNDS = 9017;
constexpr int IDC_USER_SOUNDS = 9018;
constexpr int IDC_HOURLY_FILE = 9019;
constexpr int IDC_ALARM_FILE = 9020;
constexpr int IDC_HOURLY_LABEL = 9021;
constexpr int IDC_ALARM_LABEL = 9022;
// The field holds just the first letter, "A" in the template; the "M" after it is the separate
// label IDC_AMPM_LABEL.
constexpr int IDC_AMPM = 9023;
constexpr int IDC_AMPM_LABEL = 9024;
constexpr int IDC_ALWAYS_ON_TOP = 9025;
constexpr int IDC_TEST_HOURLY = 9026;
constexpr int IDC_TEST_ALARM = 9027;
constexpr int IDC_TIMES_LABEL = 9028;
constexpr int IDC_REAL_TIME = 9050;
constexpr int IDC_FROM_NOW_ON = 9051;
constexpr int IDC_ABSOLUTE = 9052;
constexpr int IDC_RELATIVE = 9053;
constexpr int IDC_EXIT = 9200;
constexpr int IDC_ABOUT = 9201;
constexpr int IDC_NO_DESKTOP_ICON = 9202;
constexpr int IDC_REMINDER = 9203;
// Forms one radio group with IDC_ALWAYS_ON_TOP (9025) and IDC_NO_DESKTOP_ICON (9202). The three
// ids are far apart, so an id range from first to last would also take in unrelated controls such
// as IDC_REAL_TIME (9050).
constexpr int IDC_NORMAL = 9999;

// String 1: the file picker's filter, "|" standing for the zero bytes between its parts.
constexpr unsigned IDS_SOUND_FILTER = 1;

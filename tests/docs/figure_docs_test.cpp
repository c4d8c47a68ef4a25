// The table of the figures' forms in the README and in the man page says what the
// program shows: every row is what the formatting functions write for its figure and,
// for the amounts, what the program itself shows on its icon and in a title on the
// simulated desktop; the two documents hold the same rows; and for every place where the
// code changes from one form to the next (found by searching the code's own output) the
// table holds the last figure of the one form and the first of the next, so a threshold
// moved in the code or in the text shows here.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "temp_directory.h"
#include "tick/value_model.h"

namespace {

// One row: a figure in KB or percent, its form on the icon and in the title ("" when
// the title never shows it: the title's figures are never differences).
struct Row {
  std::int64_t figure;
  bool percent;
  std::string icon;
  std::string title;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.figure << (row.percent ? " %" : " KB") << ": icon \"" << row.icon << "\", title \""
       << row.title << "\"";
}

std::string readFile(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines between the two marker lines, which each document writes in its own kind of
// comment.
std::vector<std::string> tableLines(const std::string& text, const std::string& begin,
                                    const std::string& end) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.find(end) != std::string::npos) break;
    if (inside) lines.push_back(line);
    if (line.find(begin) != std::string::npos) inside = true;
  }
  return lines;
}

// A cell without its blanks and backquotes; a dash is an empty cell.
std::string cell(const std::string& text) {
  const std::string kept = std::regex_replace(text, std::regex("^[ `]+|[ `]+$"), "");
  return kept == "-" || kept == "–" ? "" : kept;
}

// README: "| 9999 KB | `9999` | `9999k` |"; the header and rule rows have no figure.
std::vector<Row> readmeRows() {
  std::vector<Row> rows;
  const std::regex row(R"(^\| *(-?[0-9]+) (KB|%) *\|([^|]*)\|([^|]*)\|$)");
  for (const std::string& line : tableLines(readFile(HORLOGIX_README), "<!-- figure forms: begin",
                                            "<!-- figure forms: end")) {
    std::smatch m;
    if (std::regex_match(line, m, row))
      rows.push_back({std::stoll(m[1]), m[2] == "%", cell(m[3]), cell(m[4])});
    else
      EXPECT_TRUE(line.empty() || line.rfind("|--", 0) == 0 || line.find("figure") != std::string::npos)
          << "README: a line of the figure table that is no row: " << line;
  }
  return rows;
}

// Man page: "9999 KB 9999 9999k" inside a no-fill block; request lines start with ".".
std::vector<Row> manRows() {
  std::vector<Row> rows;
  for (const std::string& line : tableLines(readFile(HORLOGIX_MAN_PAGE), ".\\\" figure forms: begin",
                                            ".\\\" figure forms: end")) {
    if (line.empty() || line[0] == '.' || line.find("figure") != std::string::npos) continue;
    std::string plain = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    plain = std::regex_replace(plain, std::regex(R"(\\\(en)"), "-");
    plain = std::regex_replace(plain, std::regex(R"(\\%)"), "%");
    std::smatch m;
    if (std::regex_match(plain, m, std::regex(R"(^ *(-?[0-9]+) (KB|%) +(\S+) +(\S+) *$)")))
      rows.push_back({std::stoll(m[1]), m[2] == "%", cell(m[3]), cell(m[4])});
    else
      ADD_FAILURE() << "man page: a line of the figure table that is no row: " << line;
  }
  return rows;
}

std::string iconMemory(std::int64_t kb) {
  char text[16];
  FormatIconMemory(static_cast<std::int32_t>(kb), text);
  return text;
}

// The title writes the short form and, for a figure without a unit letter, "k".
std::string titleMemory(std::int64_t kb) {
  char text[16];
  const bool unit = FormatShortMemory(static_cast<std::int32_t>(kb), text);
  return std::string(text) + (unit ? "" : "k");
}

std::string iconResources(std::int64_t percent) {
  char text[16];
  FormatIconResources(static_cast<std::int32_t>(percent), text);
  return text;
}

// A form is the text with its digits blotted out: "97M" and "999M" are one form.
std::string formOf(const std::string& text) { return std::regex_replace(text, std::regex("[0-9]+"), "9"); }

// The figures where format's form changes, walking from `from` to `to` (either way):
// each is a pair (last of one form, first of the next). Each form holds one run of
// figures, so the end of a run is found by bisection.
std::vector<std::pair<std::int64_t, std::int64_t>> formChanges(
    const std::function<std::string(std::int64_t)>& format, std::int64_t from, std::int64_t to) {
  std::vector<std::pair<std::int64_t, std::int64_t>> changes;
  const std::int64_t step = to >= from ? 1 : -1;
  std::int64_t start = from;
  while (start != to) {
    const std::string form = formOf(format(start));
    if (formOf(format(to)) == form) break;
    std::int64_t same = start, other = to;  // form(same) == form, form(other) != form
    while ((other - same) * step > 1) {
      const std::int64_t middle = same + (other - same) / 2;
      (formOf(format(middle)) == form ? same : other) = middle;
    }
    changes.emplace_back(same, same + step);
    start = same + step;
  }
  return changes;
}

TEST(FigureDocs, ReadmeAndManPageHoldTheSameRows) {
  const std::vector<Row> readme = readmeRows();
  const std::vector<Row> man = manRows();
  ASSERT_GE(readme.size(), 10u) << "README.md: the table between <!-- figure forms: begin/end --> is missing";
  ASSERT_EQ(readme.size(), man.size()) << "README.md and dist/horlogix.1 list different figures";
  for (std::size_t i = 0; i < readme.size(); ++i)
    EXPECT_EQ(readme[i], man[i]) << "row " << i + 1 << " differs: README " << readme[i].figure
                                 << ", man page " << man[i].figure;
}

TEST(FigureDocs, EveryRowIsWhatTheProgramWrites) {
  for (const Row& row : readmeRows()) {
    if (row.percent) {
      EXPECT_EQ(row.icon, iconResources(row.figure)) << row.figure << " %";
      if (!row.title.empty()) {
        EXPECT_EQ(row.title, std::to_string(row.figure) + "%") << row.figure << " %";
      }
      EXPECT_EQ(row.title.empty(), row.figure < 0) << row.figure << " %: the title shows exactly the absolute figures";
    } else {
      EXPECT_EQ(row.icon, iconMemory(row.figure)) << row.figure << " KB on the icon";
      if (!row.title.empty()) {
        EXPECT_EQ(row.title, titleMemory(row.figure)) << row.figure << " KB in the title";
      }
      EXPECT_EQ(row.title.empty(), row.figure < 0) << row.figure << " KB: the title shows exactly the absolute figures";
    }
  }
}

// The amounts (the title never shows a difference) as the program shows them: a scenario
// that sets each figure, lets a second pass and expects the row's forms on the icon and
// in the active window's title.
TEST(FigureDocs, TheProgramShowsTheAmountsAsTheTableSays) {
  TestTempDirectory own("figure-docs");
  const std::string script = own.file("table.scn");
  int rows = 0;
  {
    std::ofstream out(script);
    out << "ini Display ShowCurrentTime No\n"
           "ini Display ShowFreeResources Yes\n"
           "ini Display ShowFreeMemory Yes\n"
           "window ed \"Editor\"\n"
           "activate ed\n"
           "memory 5120\n"
           "resources 71\n"
           "start\n";
    for (const Row& row : readmeRows()) {
      if (row.figure < 0) continue;
      ++rows;
      if (row.percent) {
        out << "memory 5120\nresources " << row.figure << "\ntick\n"
            << "expect icon \"" << row.icon << "\" \"5120\"\n"
            << "expect title ed \"" << row.title << " - 5120k - Editor\"\n";
      } else {
        out << "resources 71\nmemory " << row.figure << "\ntick\n"
            << "expect icon \"71%\" \"" << row.icon << "\"\n"
            << "expect title ed \"71% - " << row.title << " - Editor\"\n";
      }
    }
    ASSERT_GE(rows, 10) << "too few amounts in the README's table";
  }
  const std::string command = std::string(HORLOGIX_SIM) + " " + script + " 2>&1";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    EXPECT_EQ(pclose(pipe), 0) << output;
  } else {
    FAIL() << "cannot run " << command;
  }
  // Two checks a row: the icon and the title.
  EXPECT_NE(output.find(std::to_string(2 * rows) + " passed, 0 failed"), std::string::npos) << output;
}

TEST(FigureDocs, EveryChangeOfFormIsInTheTable) {
  std::map<std::pair<bool, std::int64_t>, bool> listed;
  for (const Row& row : readmeRows()) listed[{row.percent, row.figure}] = true;
  struct Walk {
    const char* what;
    bool percent;
    std::function<std::string(std::int64_t)> format;
    std::int64_t from, to;
  };
  const Walk walks[] = {
      {"memory on the icon", false, iconMemory, 0, INT32_MAX},
      {"a fall of memory on the icon", false, iconMemory, 0, INT32_MIN},
      {"memory in the title", false, titleMemory, 0, INT32_MAX},
      {"resources on the icon", true, iconResources, 100, -100},
  };
  int changes = 0;
  for (const Walk& walk : walks) {
    for (const auto& [last, first] : formChanges(walk.format, walk.from, walk.to)) {
      ++changes;
      const bool both = listed[{walk.percent, last}] && listed[{walk.percent, first}];
      EXPECT_TRUE(both)
          << walk.what << " changes from \"" << walk.format(last) << "\" (" << last << ") to \""
          << walk.format(first) << "\" (" << first << "): add both figures to the table in README.md "
          << "and dist/horlogix.1";
    }
  }
  EXPECT_GE(changes, 10) << "the search found too few changes of form to be believed";
}

}  // namespace

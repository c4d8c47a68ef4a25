// The clipboard and the primary selection on a real X server (run-x11-tests.sh starts
// Xvfb and openbox), against other programs: xclip, and small selection owners and
// requestors of the test's own (on their own connections, in threads) where xclip would
// not show what matters: a transfer by INCR each way, a Latin-1-only owner, an owner that
// never answers. The last tests drive the real program's Reminder field with xdotool.
#include <gtest/gtest.h>
// After gtest: Xlib's None and Bool macros would break its templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/x11/x11_backend.h"
#include "x11_test_support.h"

extern char** environ;

namespace {

using platform::NativeWindow;
using platform::Selection;
using platform::X11Backend;
using x11test::run;

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A text of `bytes` bytes that shows where any piece of it was lost or repeated.
std::string numberedText(std::size_t bytes) {
  std::string out;
  for (int i = 0; out.size() < bytes; ++i) out += std::to_string(i) + ",";
  out.resize(bytes);
  return out;
}

// Puts text (a printf format) on a selection with xclip, which stays in the background
// as its owner; returns once xclip holds it (its background part takes the selection
// only after the command has returned).
void putWithXclip(const std::string& selection, const std::string& printfText,
                  const std::string& target = "") {
  const std::string targetOption = target.empty() ? "" : " -t " + target;
  run("printf '" + printfText + "' | xclip -i -selection " + selection + targetOption +
      " >/dev/null 2>&1");
  const std::string expected = run("printf '" + printfText + "'");
  for (int i = 0; i < 250; ++i) {
    if (run("xclip -o -selection " + selection + targetOption + " 2>/dev/null") == expected) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "xclip did not take the " << selection << " selection";
}

Atom atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

// A selection owner of the test's own, on its own connection, serving a text in each of
// its targets, labelled with a type. With chunk > 0 it answers by INCR in pieces of that
// size; with answers false it holds the selection and never answers.
class TestOwner {
 public:
  struct Answer {
    const char* target;
    const char* type;
    std::string text;
  };
  TestOwner(const char* selection, const std::string& text, const char* target, std::size_t chunk,
            bool answers = true)
      : TestOwner(selection, {{target, target, text}}, chunk, answers) {}
  TestOwner(const char* selection, const std::vector<Answer>& answers, std::size_t chunk = 0,
            bool answering = true)
      : chunk_(chunk), answers_(answering) {
    display_ = XOpenDisplay(nullptr);
    selection_ = atom(display_, selection);
    for (const Answer& a : answers)
      served_.push_back({atom(display_, a.target), atom(display_, a.type), a.text});
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, selection_, window_, CurrentTime);
    XSync(display_, False);
    thread_ = std::thread([this] { serve(); });
  }
  ~TestOwner() {
    stop_ = true;
    thread_.join();
    XCloseDisplay(display_);
  }
  int chunksSent() const { return chunksSent_; }

 private:
  void serve() {
    const Atom incr = atom(display_, "INCR");
    struct Transfer {
      Window requestor = None;
      Atom property = None;
      std::size_t sent = 0;
      bool active = false;
      const Served* what = nullptr;
    } transfer;
    while (!stop_) {
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      if (XPending(display_) == 0) {
        poll(&fd, 1, 20);
        continue;
      }
      XEvent event;
      XNextEvent(display_, &event);
      if (!answers_) continue;
      if (event.type == SelectionRequest) {
        const XSelectionRequestEvent& r = event.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = None;
        const Served* what = nullptr;
        for (const Served& served : served_) {
          if (served.target == r.target) what = &served;
        }
        if (what != nullptr) {
          reply.xselection.property = r.property;
          if (chunk_ == 0) {
            XChangeProperty(display_, r.requestor, r.property, what->type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(what->text.data()),
                            static_cast<int>(what->text.size()));
          } else {
            XSelectInput(display_, r.requestor, PropertyChangeMask);
            long size = static_cast<long>(what->text.size());
            XChangeProperty(display_, r.requestor, r.property, incr, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&size), 1);
            transfer = {r.requestor, r.property, 0, true, what};
          }
        }
        XSendEvent(display_, r.requestor, False, NoEventMask, &reply);
        XFlush(display_);
      } else if (event.type == PropertyNotify && transfer.active &&
                 event.xproperty.window == transfer.requestor &&
                 event.xproperty.atom == transfer.property &&
                 event.xproperty.state == PropertyDelete) {
        const std::string& text = transfer.what->text;
        std::size_t n = std::min(chunk_, text.size() - transfer.sent);
        XChangeProperty(display_, transfer.requestor, transfer.property, transfer.what->type, 8,
                        PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data() + transfer.sent),
                        static_cast<int>(n));
        XFlush(display_);
        transfer.sent += n;
        ++chunksSent_;
        if (n == 0) transfer.active = false;
      }
    }
  }

  struct Served {
    Atom target;
    Atom type;
    std::string text;
  };
  std::vector<Served> served_;
  std::size_t chunk_;
  bool answers_;
  Display* display_ = nullptr;
  Atom selection_ = None;
  Window window_ = None;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> chunksSent_{0};
};

// What a requestor of the test's own receives for a target: the type of the first answer
// (INCR when it came in pieces) and the whole text.
struct Received {
  std::string firstType;
  std::string type;
  std::string text;
  int chunks = 0;
};

Received requestSelection(const char* selectionName, const char* targetName) {
  Received out;
  Display* d = XOpenDisplay(nullptr);
  Atom selection = atom(d, selectionName);
  Atom property = atom(d, "TEST_PASTE");
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, w, PropertyChangeMask);
  XConvertSelection(d, selection, atom(d, targetName), property, w, CurrentTime);
  auto read = [&](std::string* type) {
    Atom t = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, w, property, 0, 1 << 24, True, AnyPropertyType, &t, &format, &items,
                       &after, &data);
    char* name = t == None ? nullptr : XGetAtomName(d, t);
    *type = name ? name : "None";
    if (name) XFree(name);
    std::string bytes;
    if (data != nullptr && format == 8) bytes.assign(reinterpret_cast<char*>(data), items);
    if (data != nullptr) XFree(data);
    return bytes;
  };
  auto next = [&](int type, XEvent* e) {
    for (int i = 0; i < 250; ++i) {
      while (XPending(d) > 0) {
        XNextEvent(d, e);
        if (e->type == type && (type != PropertyNotify || e->xproperty.state == PropertyNewValue))
          return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  XEvent e;
  if (next(SelectionNotify, &e) && e.xselection.property != None) {
    // The PropertyNotify of the answer itself comes before the SelectionNotify.
    out.text = read(&out.firstType);
    out.type = out.firstType;
    if (out.firstType == "INCR") {
      out.text.clear();
      for (;;) {
        if (!next(PropertyNotify, &e)) break;
        std::string chunk = read(&out.type);
        if (chunk.empty()) break;
        out.text += chunk;
        ++out.chunks;
      }
    }
  }
  XCloseDisplay(d);
  return out;
}

// The backend on the test's desktop, its loop run by the test.
class ClipboardOnX11 : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_FALSE(run("command -v xclip").empty())
        << "xclip is missing: tools/setup-deps.sh installs it";
    std::string error;
    backend_ = X11Backend::open(&error, [](NativeWindow, UINT, WPARAM, LPARAM) {}).release();
    ASSERT_NE(backend_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete backend_;
    backend_ = nullptr;
  }
  // Runs work in a thread while the backend's loop runs, as the program's would.
  template <typename Work>
  static auto whileServing(Work work) {
    std::atomic<bool> done{false};
    decltype(work()) result{};
    std::thread worker([&] {
      result = work();
      done = true;
    });
    std::int64_t giveUp = backend_->nowMs() + 10000;
    while (!done && backend_->nowMs() < giveUp) backend_->waitForInput(backend_->nowMs() + 20);
    worker.join();
    return result;
  }
  static X11Backend* backend_;
};

X11Backend* ClipboardOnX11::backend_ = nullptr;

TEST_F(ClipboardOnX11, OfferedTextReachesOtherProgramsAsUtf8AndAsLatin1) {
  backend_->offerSelection(Selection::Clipboard, "Grüße für 5 €");
  backend_->offerSelection(Selection::Primary, "chosen");
  EXPECT_EQ(whileServing([] { return run("xclip -o -selection clipboard"); }), "Grüße für 5 €");
  EXPECT_EQ(whileServing([] { return run("xclip -o -selection primary"); }), "chosen");
  // STRING is Latin-1: "ü" and "ß" are one byte each, the euro sign is beyond it.
  EXPECT_EQ(whileServing([] { return run("xclip -o -selection clipboard -t STRING | od -An -tx1"); }),
            run("printf 'Gr\\374\\337e f\\374r 5 ?' | od -An -tx1"));
  std::string targets = whileServing([] { return run("xclip -o -selection clipboard -t TARGETS"); });
  EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
  EXPECT_NE(targets.find("STRING"), std::string::npos) << targets;
  // Our own selection is read without asking the server for a conversion.
  EXPECT_EQ(backend_->selectionText(Selection::Clipboard), "Grüße für 5 €");
}

TEST_F(ClipboardOnX11, ALargeTextGoesOutByIncrWhole) {
  const std::string text = numberedText(100 * 1024);
  backend_->offerSelection(Selection::Clipboard, text);
  Received got = whileServing([] { return requestSelection("CLIPBOARD", "UTF8_STRING"); });
  EXPECT_EQ(got.firstType, "INCR");
  EXPECT_GE(got.chunks, 2);
  EXPECT_EQ(got.type, "UTF8_STRING");
  EXPECT_TRUE(got.text == text) << "got " << got.text.size() << " bytes of " << text.size();
  EXPECT_TRUE(whileServing([] { return run("xclip -o -selection clipboard"); }) == text)
      << "xclip read another text";
}

TEST_F(ClipboardOnX11, PastesWhatOtherProgramsHold) {
  putWithXclip("clipboard", "from xclip \\303\\251");
  putWithXclip("primary", "primary text");
  EXPECT_EQ(backend_->selectionText(Selection::Clipboard), "from xclip é");
  EXPECT_EQ(backend_->selectionText(Selection::Primary), "primary text");
  // An owner that has only STRING: its Latin-1 comes as UTF-8.
  putWithXclip("clipboard", "latin \\351t\\351", "STRING");
  EXPECT_EQ(backend_->selectionText(Selection::Clipboard), "latin été");
  // Taken over by us and then by xclip again: xclip's text, not our old one.
  backend_->offerSelection(Selection::Clipboard, "ours");
  EXPECT_EQ(backend_->selectionText(Selection::Clipboard), "ours");
  putWithXclip("clipboard", "theirs");
  EXPECT_EQ(backend_->selectionText(Selection::Clipboard), "theirs");
}

TEST_F(ClipboardOnX11, AnAnswerInAnotherTypeIsNoTextAndStringIsAskedNext) {
  {
    // UTF8_STRING answered as COMPOUND_TEXT, whose bytes are no UTF-8.
    TestOwner owner("CLIPBOARD", {{"UTF8_STRING", "COMPOUND_TEXT", "\x1b%G\xC3\xA9"},
                                  {"STRING", "STRING", "caf\xE9"}});
    EXPECT_EQ(backend_->selectionText(Selection::Clipboard), "caf\xC3\xA9");
  }
  TestOwner owner("CLIPBOARD", {{"UTF8_STRING", "PIXMAP", "not text"}, {"STRING", "PIXMAP", "x"}});
  EXPECT_EQ(backend_->selectionText(Selection::Clipboard), "");
}

TEST_F(ClipboardOnX11, ALargePasteComesInByIncrWhole) {
  const std::string text = numberedText(100 * 1024);
  TestOwner owner("CLIPBOARD", text, "UTF8_STRING", 4096);
  std::string got = backend_->selectionText(Selection::Clipboard);
  EXPECT_TRUE(got == text) << "got " << got.size() << " bytes of " << text.size();
  EXPECT_GE(owner.chunksSent(), 25);
}

TEST_F(ClipboardOnX11, AnOwnerThatNeverAnswersGivesNothingAfterABoundedWait) {
  TestOwner owner("CLIPBOARD", "never sent", "UTF8_STRING", 0, false);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(backend_->selectionText(Selection::Clipboard), "");
  // Not a measure of speed: a paste must end, and the bound is about a second.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Nobody at all holds the primary selection once its owner's connection is gone.
  {
    TestOwner gone("PRIMARY", "x", "UTF8_STRING", 0);
  }
  EXPECT_EQ(backend_->selectionText(Selection::Primary), "");
}

// The real program: its Reminder field, reached from the Settings dialog. Its title
// gets the time in front like any active window's once the minute turns.
constexpr const char* kReminderTitle = "Enter text to be displayed when the alarm sounds:$";

class ReminderFieldOnX11 : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(run("command -v xclip").empty())
        << "xclip is missing: tools/setup-deps.sh installs it";
    home_ = testing::TempDir() + "clipboard-home";
    mkdir(home_.c_str(), 0700);
    std::ofstream(iniPath()) << "[Alarm]\nAlarmTime=07:30\nReminderText=old\n";
    std::string error;
    pid_ = x11test::startProgramIn(home_, &error);
    ASSERT_GT(pid_, 0) << error;
    std::string icon;
    ASSERT_TRUE(waitUntil([&] { return !(icon = run("xdotool search --onlyvisible --class '^Horlogix$' | head -n1")).empty(); }));
    run("xdotool mousemove --window " + icon + " 20 16 click 1");
    std::string settings;
    ASSERT_TRUE(waitUntil([&] { return !(settings = windowNamed("Settings\\.\\.\\.$")).empty(); }));
    ASSERT_TRUE(waitUntil([&] { return run("xdotool getwindowfocus 2>/dev/null") == settings; }));
    ASSERT_TRUE(waitUntil([&] { return run("xdotool getactivewindow 2>/dev/null") == settings; }));
    // The "!" button opens the Reminder dialog.
    clickUnits(settings, 212, 224, 6 + 5, 11 + 5);
    ASSERT_TRUE(waitUntil([&] { return !(reminder_ = windowNamed(kReminderTitle)).empty(); }))
        << "the Reminder dialog did not open";
    ASSERT_TRUE(waitUntil([&] { return run("xdotool getwindowfocus 2>/dev/null") == reminder_; }));
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::remove(iniPath().c_str());
    // The server takes the windows away a little after the process ends; the next test
    // must not find this one's Settings dialog.
    waitUntil([] { return windowNamed("Settings\\.\\.\\.$").empty() && windowNamed(kReminderTitle).empty(); });
  }
  // Up to 20 s: the program may be a slow sanitizer build on a busy machine.
  static bool waitUntil(const std::function<bool()>& condition, int tries = 1000) {
    for (int i = 0; i < tries; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
  }
  static std::string windowNamed(const std::string& pattern) {
    return run("xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null | head -n1");
  }
  // A click at a point given in the dialog's units (the dialog is w x h units).
  static void clickUnits(const std::string& window, int w, int h, int x, int y, int button = 1) {
    const std::string size = run("xdotool getwindowgeometry " + window + " | sed -n 's/.*Geometry: //p'");
    const int width = std::stoi(size.substr(0, size.find('x')));
    const int height = std::stoi(size.substr(size.find('x') + 1));
    run("xdotool mousemove --window " + window + " " + std::to_string(x * width / w) + " " +
        std::to_string(y * height / h) + " click " + std::to_string(button));
  }
  // "&Ok" stores the field in the settings file; what it stored.
  std::string storedAfterOk() {
    clickUnits(reminder_, 186, 33, 21 + 30, 19 + 6);
    std::string line;
    waitUntil([&] {
      std::string ini = readFile(iniPath());
      std::size_t at = ini.find("ReminderText=");
      line = at == std::string::npos ? "" : ini.substr(at + 13, ini.find('\n', at) - at - 13);
      return line != "old";
    });
    return line;
  }
  std::string iniPath() const { return home_ + "/horlogix.ini"; }

  std::string home_;
  pid_t pid_ = 0;
  std::string reminder_;
};

TEST_F(ReminderFieldOnX11, CopiesToOtherProgramsThroughBothSelections) {
  run("xdotool type --delay 40 'tea at five'");
  run("xdotool key --delay 40 shift+Home");
  EXPECT_TRUE(waitUntil([] { return run("xclip -o -selection primary 2>/dev/null") == "tea at five"; }))
      << "a selection made with Shift and Home becomes the primary selection";
  run("xdotool key --delay 40 ctrl+c");
  EXPECT_TRUE(waitUntil([] { return run("xclip -o -selection clipboard 2>/dev/null") == "tea at five"; }));
  run("xdotool key --delay 40 shift+Right ctrl+x");  // "ea at five" is cut
  EXPECT_TRUE(waitUntil([] { return run("xclip -o -selection clipboard 2>/dev/null") == "ea at five"; }));
  run("xdotool key --delay 40 ctrl+a ctrl+Insert");
  EXPECT_TRUE(waitUntil([] { return run("xclip -o -selection clipboard 2>/dev/null") == "t"; }));
  EXPECT_EQ(run("xclip -o -selection primary 2>/dev/null"), "t") << "the new selection, still ours";
  EXPECT_EQ(storedAfterOk(), "t");
}

TEST_F(ReminderFieldOnX11, PastesFromOtherProgramsByKeysAndTheMiddleButton) {
  putWithXclip("clipboard", "Dentist\\nat 3");
  putWithXclip("primary", " (bring card)");
  run("xdotool key --delay 40 ctrl+v");
  run("xdotool key --delay 40 End shift+Insert");
  // The middle button pastes at the click, to the right of the text: at its end.
  clickUnits(reminder_, 186, 33, 3 + 178, 4 + 6, 2);
  EXPECT_EQ(storedAfterOk(), "Dentistat 3Dentistat 3 (bring card)");
}

TEST_F(ReminderFieldOnX11, ALargePasteComesByIncrAndStopsAtTheLimit) {
  const std::string text = numberedText(100 * 1024);
  TestOwner owner("CLIPBOARD", text, "UTF8_STRING", 8192);
  run("xdotool key --delay 40 ctrl+v");
  EXPECT_EQ(storedAfterOk(), text.substr(0, 128));
  EXPECT_GE(owner.chunksSent(), 12) << "the text came by INCR";
}

}  // namespace

// The card writer through its library, as a program of the system uses it: WriteTrack runs the
// dialog, a test operator reads its status line and presses its buttons, and a simulated writer
// answers on the other end of a pty, through the layer's real serial ports.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "CardWriterProtocol.h"
#include "CardWriterSimulator.h"
#include "CardWriterTexts.h"
#include "resource.h"
#include "windows.h"
#include "winlayer/Hooks.h"

namespace {

// Waits for a state another thread brings about, without handling this thread's messages.
bool WaitWithoutPumping(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

using Answer = CardWriterSimulator::Answer;
using Bytes = CardWriterSimulator::Bytes;
using WriteTrackFunction = BOOL(WINAPI*)(const char*);

// Card data and the blocks it makes (see the card-data tests).
constexpr char kData[] = "620121198805170034";
constexpr char kTrackA[] = "78758990642631545760";
constexpr char kTrackB[] = "70011042631792438909169374165640";

// Buttons, as a set.
enum : unsigned { kOk = 1, kCancel = 2, kRewrite = 4, kReread = 8, kReadBack = 16 };
constexpr struct {
  unsigned bit;
  int id;
  const char* name;
} kButtons[] = {{kOk, IDOK, "OK"},
                {kCancel, IDCANCEL, "Cancel"},
                {kRewrite, IDC_REWRITE, "Rewrite"},
                {kReread, IDC_REREAD, "Reread"},
                {kReadBack, IDC_READBACK, "ReadBack"}};

std::string Status(HWND dialog) {
  char text[256] = {};
  GetDlgItemTextA(dialog, IDC_STATUS_TEXT, text, sizeof(text));
  return text;
}

unsigned EnabledButtons(HWND dialog) {
  unsigned enabled = 0;
  for (const auto& button : kButtons) {
    if (IsWindowEnabled(GetDlgItem(dialog, button.id))) enabled |= button.bit;
  }
  return enabled;
}

std::string ButtonNames(unsigned buttons) {
  std::string names;
  for (const auto& button : kButtons) {
    if (buttons & button.bit) names += std::string(names.empty() ? "" : "+") + button.name;
  }
  return names.empty() ? "none" : names;
}

// What the operator and the test do, one step after the other, on the dialog's idle passes.
struct Step {
  enum Kind { Expect, Press, Click, Command, Advance, AnswerRead, PressWhileNotified } kind;
  std::string status;
  unsigned buttons = 0;
  int id = 0;
  uint64_t ms = 0;  // or the count of answers
};
Step Expect(const char* status, unsigned buttons) { return {Step::Expect, status, buttons}; }
Step Press(int id) { return {Step::Press, "", 0, id}; }
// A click whatever the button's state, and a command that comes from no button; both end once
// the dialog has handled what they caused.
Step Click(int id) { return {Step::Click, "", 0, id}; }
Step Command(int id) { return {Step::Command, "", 0, id}; }
// Moves the layer's clock on; the step ends once the dialog has seen the timers that fell due.
Step Advance(uint64_t ms) { return {Step::Advance, "", 0, 0, ms}; }
// Waits until the writer has sent `count` answers (or pieces of one) and the port has read them.
Step AnswerRead(uint64_t count) { return {Step::AnswerRead, "", 0, 0, count}; }
// Unasked bytes arrive and are announced, and the operator presses before the announcement is
// handled.
Step PressWhileNotified(int id) { return {Step::PressWhileNotified, "", 0, id}; }

class CardWriterDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(writer_.ok());
    winlayer::SetCommDevicePath(1, writer_.devicePath());
    winlayer::SetClock(&clock_);
    library_ = LoadLibraryA(MAGVANE_LIBRARY);
    ASSERT_NE(library_, nullptr);
    FARPROC entry = GetProcAddress(library_, "WriteTrack");
    writeTrack_ = reinterpret_cast<WriteTrackFunction>(reinterpret_cast<void*>(entry));
    ASSERT_NE(writeTrack_, nullptr);
  }
  void TearDown() override {
    winlayer::SetModalHook(nullptr);
    winlayer::SetClock(nullptr);
    winlayer::SetCommDevicePath(1, "");
    if (library_) FreeLibrary(library_);
  }

  // Runs WriteTrack with the operator following `steps`; a step that is not reached within a few
  // seconds fails the test and ends the dialog.
  BOOL Run(const std::vector<Step>& steps, const char* data = kData) {
    size_t next = 0;
    bool waiting = false;
    auto stepStarted = std::chrono::steady_clock::now();
    std::atomic<HWND> dialog{nullptr};
    std::atomic<bool> running{true};
    // Idle passes come with messages; the ticker makes sure there is one now and then while the
    // test waits for something outside the dialog.
    std::thread ticker([&] {
      while (running) {
        if (HWND window = dialog.load()) PostMessageA(window, WM_NULL, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    modalStarts_ = 0;
    winlayer::SetModalHook([&](HWND window, winlayer::ModalEvent event) {
      if (event == winlayer::ModalEvent::Started) ++modalStarts_;
      dialog = window;
      while (next < steps.size() && TryStep(window, steps[next], &waiting)) {
        ++next;
        stepStarted = std::chrono::steady_clock::now();
      }
      if (next < steps.size() && std::chrono::steady_clock::now() - stepStarted > std::chrono::seconds(5)) {
        ADD_FAILURE() << "step " << next << " not reached; status \"" << Status(window) << "\", enabled "
                      << ButtonNames(EnabledButtons(window));
        next = steps.size();
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      }
    });
    const BOOL result = writeTrack_(data);
    running = false;
    ticker.join();
    winlayer::SetModalHook(nullptr);
    EXPECT_EQ(next, steps.size()) << "the dialog ended before the steps were done";
    return result;
  }

  // Acts once, then ends the step on the next idle pass, when the dialog has handled the result.
  static bool ActThenSettle(bool* waiting, const std::function<void()>& act) {
    if (*waiting) {
      *waiting = false;
      return true;
    }
    act();
    *waiting = true;
    return false;
  }

  std::chrono::steady_clock::time_point readSince_{};

  bool TryStep(HWND dialog, const Step& step, bool* waiting) {
    switch (step.kind) {
      case Step::Expect:
        if (Status(dialog) != step.status) return false;
        EXPECT_EQ(ButtonNames(EnabledButtons(dialog)), ButtonNames(step.buttons)) << "with \"" << step.status << "\"";
        return true;
      case Step::Press: {
        HWND button = GetDlgItem(dialog, step.id);
        EXPECT_TRUE(IsWindowEnabled(button)) << "pressing a disabled button " << step.id;
        SendMessageA(button, BM_CLICK, 0, 0);
        return true;
      }
      case Step::Click:
        return ActThenSettle(waiting, [&] { SendMessageA(GetDlgItem(dialog, step.id), BM_CLICK, 0, 0); });
      case Step::Command:
        return ActThenSettle(waiting, [&] {
          PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(step.id, BN_CLICKED), 0);
        });
      case Step::Advance:
        return ActThenSettle(waiting, [&] { clock_.Advance(step.ms); });
      case Step::AnswerRead: {
        // The port has taken the bytes; the dialog still has to hear of them (through the
        // monitor thread) and start its reply timer, so the step waits a moment of real time
        // before the test clock may move.
        bool read = writer_.AnswersSent() >= step.ms && writer_.AllSentWasRead();
        auto now = std::chrono::steady_clock::now();
        if (!read) {
          readSince_ = {};
          return false;
        }
        if (readSince_ == std::chrono::steady_clock::time_point{}) readSince_ = now;
        if (now - readSince_ < std::chrono::milliseconds(500)) return false;
        readSince_ = {};
        return true;
      }
      case Step::PressWhileNotified:
        writer_.Inject({0x1B, 0x30});
        // The monitor thread sees the bytes and sends its notification, which waits in this
        // thread's queue until the step returns.
        if (!WaitWithoutPumping([] { return (GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE) != 0; })) {
          ADD_FAILURE() << "the notification never came";
        }
        SendMessageA(GetDlgItem(dialog, step.id), BM_CLICK, 0, 0);
        return true;
    }
    return false;
  }

  std::vector<Bytes> Commands() {
    writer_.WaitForCommands(1, 1000);
    return writer_.Received();
  }

  CardWriterSimulator writer_;
  winlayer::TestClock clock_;
  HMODULE library_ = nullptr;
  WriteTrackFunction writeTrack_ = nullptr;
  int modalStarts_ = 0;
};

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

const Bytes kReadBackCommand = {0x1B, 0x42, 0x5D};

TEST_F(CardWriterDialogTest, AWrittenCardReadBackIntactIsAccepted) {
  const BOOL result = Run({Expect(kStatusWritten, kCancel | kReadBack), Press(IDC_READBACK),
                           Expect(kStatusVerified, kOk), Press(IDOK)});
  EXPECT_EQ(result, TRUE);
  const Bytes writeFrame =
      Concat({{0x1B, 0x76, 0x1B, 0x73}, Text(kTrackA), {0x3F, 0x1B, 0x74}, Text(kTrackB), {0x3F, 0x1C}});
  ASSERT_EQ(writeFrame.size(), 61u);
  EXPECT_EQ(Commands(), (std::vector<Bytes>{writeFrame, kReadBackCommand}))
      << "the writer got each frame byte for byte";
  EXPECT_EQ(writer_.CardTrackA(), kTrackA);
  EXPECT_EQ(writer_.CardTrackB(), kTrackB);
}

struct Scenario {
  const char* name;
  std::vector<Answer> writeAnswers;
  std::vector<Answer> readBackAnswers;
  std::vector<Step> steps;
  BOOL result;
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class CardWriterScenarioTest : public CardWriterDialogTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(CardWriterScenarioTest, EndsAsTheOperatorAndTheWriterMakeIt) {
  const Scenario& scenario = GetParam();
  for (Answer answer : scenario.writeAnswers) writer_.QueueWriteAnswer(answer);
  for (Answer answer : scenario.readBackAnswers) writer_.QueueReadBackAnswer(answer);
  EXPECT_EQ(Run(scenario.steps), scenario.result);
}

const Scenario kScenarios[] = {
    {"RefusedThenRewritten",
     {Answer::Refuse},
     {},
     {Expect(kStatusNotWritten, kCancel | kRewrite), Press(IDC_REWRITE), Expect(kStatusWritten, kCancel | kReadBack),
      Press(IDC_READBACK), Expect(kStatusVerified, kOk), Press(IDOK)},
     TRUE},
    {"ReadBackDiffersThenRewritten",
     {},
     {Answer::OtherData},
     {Expect(kStatusWritten, kCancel | kReadBack), Press(IDC_READBACK), Expect(kStatusDataDiffers, kCancel | kRewrite),
      Press(IDC_REWRITE), Expect(kStatusWritten, kCancel | kReadBack), Press(IDC_READBACK),
      Expect(kStatusVerified, kOk), Press(IDOK)},
     TRUE},
    {"CardNotReadThenReread",
     {},
     {Answer::ReadFail},
     {Expect(kStatusWritten, kCancel | kReadBack), Press(IDC_READBACK), Expect(kStatusNotRead, kCancel | kReread),
      Press(IDC_REREAD), Expect(kStatusVerified, kOk), Press(IDOK)},
     TRUE},
    {"RepliesInPiecesAreAssembledAndStopTheReplyTimer",
     {Answer::InPieces},
     {Answer::InPieces},
     {Expect(kStatusWritten, kCancel | kReadBack), Advance(CardWriterProtocol::kReplyTimeoutMs * 2),
      Expect(kStatusWritten, kCancel | kReadBack), Press(IDC_READBACK), Expect(kStatusVerified, kOk),
      Advance(CardWriterProtocol::kReplyTimeoutMs * 2), Expect(kStatusVerified, kOk), Press(IDOK)},
     TRUE},
    {"WriteReplyTooLong",
     {Answer::TooLong},
     {},
     {Expect(kStatusTooLong, kCancel | kRewrite), Press(IDCANCEL)},
     FALSE},
    {"ReadBackReplyTooLong",
     {},
     {Answer::TooLong},
     {Expect(kStatusWritten, kCancel | kReadBack), Press(IDC_READBACK), Expect(kStatusTooLong, kCancel | kReread),
      Press(IDCANCEL)},
     FALSE},
    {"WriteReplyWithAWrongLastByteThenRewritten",
     {Answer::WrongLastByte},
     {},
     {Expect(kStatusBadFrame, kCancel | kRewrite), Press(IDC_REWRITE), Expect(kStatusWritten, kCancel | kReadBack),
      Press(IDCANCEL)},
     FALSE},
    {"ReadBackReplyWithAWrongLastByte",
     {},
     {Answer::WrongLastByte},
     {Expect(kStatusWritten, kCancel | kReadBack), Press(IDC_READBACK), Expect(kStatusBadFrame, kCancel | kReread),
      Press(IDCANCEL)},
     FALSE},
    {"SilentWriterTimesOutFromTheCommand",
     {Answer::Silent},
     {},
     {Expect(kStatusWriting, 0), Advance(CardWriterProtocol::kCommandTimeoutMs - 1), Expect(kStatusWriting, 0),
      Advance(1), Expect(kStatusTimeout, kCancel | kRewrite), Press(IDC_REWRITE),
      Expect(kStatusWritten, kCancel | kReadBack), Press(IDCANCEL)},
     FALSE},
    {"ReplyStoppingAfterItsFirstPieceTimesOutFromThatPiece",
     {},
     {Answer::FirstPieceOnly},
     {Expect(kStatusWritten, kCancel | kReadBack), Press(IDC_READBACK), Expect(kStatusSwiping, 0), AnswerRead(2),
      Advance(CardWriterProtocol::kReplyTimeoutMs - 1), Expect(kStatusSwiping, 0), Advance(1),
      Expect(kStatusTimeout, kCancel | kReread), Press(IDC_REREAD), Expect(kStatusVerified, kOk), Press(IDOK)},
     TRUE},
    {"UnpluggedWriterGivesCancelBack",
     {Answer::Unplug},
     {},
     {Expect(kStatusWriting, 0), Advance(CardWriterProtocol::kCommandTimeoutMs),
      Expect(kStatusTimeout, kCancel | kRewrite), Press(IDC_REWRITE), Expect(kStatusWriting, 0),
      Advance(CardWriterProtocol::kCommandTimeoutMs), Expect(kStatusTimeout, kCancel | kRewrite), Press(IDCANCEL)},
     FALSE},
    {"UnaskedBytesAreDroppedAndAStaleNotificationFailsNothing",
     {},
     {},
     {Expect(kStatusWritten, kCancel | kReadBack), PressWhileNotified(IDC_READBACK), Expect(kStatusVerified, kOk),
      Press(IDOK)},
     TRUE},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, CardWriterScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

TEST_F(CardWriterDialogTest, APortThatDoesNotExistOffersCancelOnly) {
  winlayer::SetCommDevicePath(1, "/dev/no-such-card-writer");
  // Neither the disabled buttons nor a stray OK command do anything.
  const BOOL result = Run({Expect(kStatusPortFailed, kCancel), Click(IDOK), Click(IDC_REWRITE), Click(IDC_READBACK),
                           Command(IDOK), Command(IDC_REWRITE), Expect(kStatusPortFailed, kCancel),
                           Press(IDCANCEL)});
  EXPECT_EQ(result, FALSE);
  EXPECT_EQ(writer_.CommandCount(), 0u);
}

TEST_F(CardWriterDialogTest, OkCannotBeForcedBeforeTheCardIsVerified) {
  const BOOL result = Run({Expect(kStatusWritten, kCancel | kReadBack), Click(IDOK), Command(IDOK),
                           Expect(kStatusWritten, kCancel | kReadBack), Press(IDCANCEL)});
  EXPECT_EQ(result, FALSE);
}

TEST_F(CardWriterDialogTest, DataTheCardCannotBeMadeFromSendsNothing) {
  const char* const cases[] = {nullptr, "", "12345678901234567", "12345678901234567a", "abcdefghijklmnopqr",
                               "62012119880517003 "};
  for (const char* data : cases) {
    SCOPED_TRACE(data ? data : "null");
    winlayer::SetModalHook([&](HWND, winlayer::ModalEvent) { ++modalStarts_; });
    EXPECT_EQ(writeTrack_(data), FALSE);
    winlayer::SetModalHook(nullptr);
  }
  EXPECT_EQ(modalStarts_, 0) << "no dialog was shown";
  // A marker written to the port afterwards reaches the writer after anything sent before it:
  // once it is there, the writer has seen all there was.
  int port = open(writer_.devicePath().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(port, 0);
  const unsigned char marker = 0x55;
  ASSERT_EQ(write(port, &marker, 1), 1);
  close(port);
  ASSERT_TRUE(WaitWithoutPumping([&] { return !writer_.Received().empty(); }));
  EXPECT_EQ(writer_.Received(), (std::vector<CardWriterSimulator::Bytes>{{marker}})) << "nothing before the marker";
}

}  // namespace

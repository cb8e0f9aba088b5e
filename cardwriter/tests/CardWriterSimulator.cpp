/*
 * Plays the card writer on a thread of its own: Run gathers bytes from the pty master,
 * HandleFrames cuts them into commands and records them, and RespondTo picks the queued or default
 * answer and sends it. Test threads queue answers and look at results through the public methods,
 * so the state they share with that thread is guarded by mutex_. The mutex is not recursive, so
 * NormalAnswer and Send, which lock it, must be called without it held.
 */
#include "CardWriterSimulator.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace {

const CardWriterSimulator::Bytes kReadBack = {0x1B, 0x42, 0x5D};
const CardWriterSimulator::Bytes kReadFail = {0x1B, 0x42, 0x72, 0x71};
constexpr size_t kWriteFrameLength = 61;

}  // namespace

// thread_ is the last member declared in the class, so everything Run uses is constructed before
// the thread starts.
CardWriterSimulator::CardWriterSimulator() : thread_([this] { Run(); }) {}

CardWriterSimulator::~CardWriterSimulator() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // Joined after the lock is released, since Run needs mutex_ to see stopping_; holding it here
  // would deadlock.
  thread_.join();
}

void CardWriterSimulator::QueueWriteAnswer(Answer answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  writeAnswers_.push_back(answer);
}

void CardWriterSimulator::QueueReadBackAnswer(Answer answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  readBackAnswers_.push_back(answer);
}

std::vector<CardWriterSimulator::Bytes> CardWriterSimulator::Received() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

size_t CardWriterSimulator::CommandCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_.size();
}

bool CardWriterSimulator::WaitForCommands(size_t count, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return received_.size() >= count; });
}

std::string CardWriterSimulator::CardTrackA() {
  std::lock_guard<std::mutex> lock(mutex_);
  return trackA_;
}

std::string CardWriterSimulator::CardTrackB() {
  std::lock_guard<std::mutex> lock(mutex_);
  return trackB_;
}

CardWriterSimulator::Bytes CardWriterSimulator::CardImage(const std::string& trackA, const std::string& trackB) {
  Bytes image = {0x1B, 0x73};
  std::string a = trackA, b = trackB;
  a.resize(20, '\0');
  b.resize(32, '\0');
  image.insert(image.end(), a.begin(), a.end());
  image.push_back(0x41);
  image.insert(image.end(), b.begin(), b.end());
  image.push_back(0x3F);
  image.push_back(0x1C);
  return image;
}

void CardWriterSimulator::Run() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
    }
    if (pty_.master() < 0) {
      usleep(5000);
      continue;
    }
    pollfd fd{pty_.master(), POLLIN, 0};
    // The 10 ms limit brings the loop back to stopping_ even when no command comes.
    if (poll(&fd, 1, 10) <= 0 || !(fd.revents & POLLIN)) continue;
    uint8_t buffer[256];
    ssize_t got = read(pty_.master(), buffer, sizeof(buffer));
    if (got <= 0) continue;
    incoming_.insert(incoming_.end(), buffer, buffer + got);
    HandleFrames();
  }
}

void CardWriterSimulator::HandleFrames() {
  for (;;) {
    Bytes frame;
    if (incoming_.size() >= 2 && incoming_[0] == 0x1B && incoming_[1] == 0x76) {
      // A partial write frame has to wait here, as it would otherwise fall into the one-byte case
      // below and lose its 1B.
      if (incoming_.size() < kWriteFrameLength) return;
      frame.assign(incoming_.begin(), incoming_.begin() + kWriteFrameLength);
    } else if (incoming_.size() >= 3 && Bytes(incoming_.begin(), incoming_.begin() + 3) == kReadBack) {
      frame = kReadBack;
    } else if (incoming_.size() >= 3 || (!incoming_.empty() && incoming_[0] != 0x1B)) {
      // Bytes that fit no command are dropped one at a time so that a later 1B can still start
      // one: 58 1B 42 5D gives the frame 58, then the read-back command.
      frame.assign(incoming_.begin(), incoming_.begin() + 1);
    } else {
      return;
    }
    incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<long>(frame.size()));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Recorded before it is answered, so WaitForCommands can return while the reply is still to
      // come.
      received_.push_back(frame);
    }
    changed_.notify_all();
    if (frame.size() > 1) RespondTo(frame);
  }
}

CardWriterSimulator::Bytes CardWriterSimulator::NormalAnswer(bool write, bool* accepted) {
  if (write) {
    *accepted = true;
    return {0x1B, 0x30};
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (trackA_.empty()) return kReadFail;  // a blank card cannot be read
  return CardImage(trackA_, trackB_);
}

void CardWriterSimulator::RespondTo(const Bytes& command) {
  const bool write = command.size() == kWriteFrameLength;
  Answer answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& queue = write ? writeAnswers_ : readBackAnswers_;
    answer = queue.empty() ? (write ? Answer::Accept : Answer::Card) : queue.front();
    if (!queue.empty()) queue.pop_front();
    if (write) {
      pendingA_.assign(command.begin() + 4, command.begin() + 24);
      pendingB_.assign(command.begin() + 27, command.begin() + 59);
    }
  }
  bool accepted = false;
  Bytes reply;
  switch (answer) {
    case Answer::Refuse: reply = {0x1B, 0x33}; break;
    case Answer::ReadFail: reply = kReadFail; break;
    case Answer::OtherData: {
      std::lock_guard<std::mutex> lock(mutex_);
      std::string a = trackA_;
      if (!a.empty()) a[0] = a[0] == '9' ? '0' : static_cast<char>(a[0] + 1);
      reply = CardImage(a, trackB_);
      break;
    }
    case Answer::Silent: return;
    case Answer::Unplug: pty_.CloseMaster(); return;
    default: reply = NormalAnswer(write, &accepted); break;
  }
  // Repeats the last byte, as in 1B 30 30, so that the ending stays valid and only the length is
  // wrong.
  if (answer == Answer::TooLong) reply.push_back(reply.back());
  if (answer == Answer::WrongLastByte) reply.back() = 0x31;
  // Every variant of the normal answer to a write stores the blocks, even a spoiled or cut-off
  // one, and does so before sending, so a test that sees the reply finds the new card.
  if (accepted) {
    std::lock_guard<std::mutex> lock(mutex_);
    trackA_ = pendingA_;
    trackB_ = pendingB_;
  }
  if (answer == Answer::FirstPieceOnly) {
    Send({reply.front()});
    return;
  }
  if (answer != Answer::InPieces) {
    Send(reply);
    return;
  }
  // Each piece is read by the port before the next goes out, so each comes in a notification
  // of its own.
  const size_t pieces = reply.size() > 2 ? 3 : 2;
  // Rounded up: 57 bytes go as 19, 19 and 19, 2 bytes as 1 and 1, and the 4-byte failure reply as
  // 2 and 2.
  const size_t size = (reply.size() + pieces - 1) / pieces;
  for (size_t start = 0; start < reply.size(); start += size) {
    Send(Bytes(reply.begin() + static_cast<long>(start),
               reply.begin() + static_cast<long>(std::min(reply.size(), start + size))));
    pty_.WaitUntilSlaveRead(2000);
  }
}

void CardWriterSimulator::Send(const Bytes& bytes) {
  pty_.Send(bytes);
  std::lock_guard<std::mutex> lock(mutex_);
  // Counted once the bytes are out, piece by piece; Inject leaves the count alone.
  ++answersSent_;
}

void CardWriterSimulator::Inject(const Bytes& bytes) { pty_.Send(bytes); }

size_t CardWriterSimulator::AnswersSent() {
  std::lock_guard<std::mutex> lock(mutex_);
  return answersSent_;
}

bool CardWriterSimulator::AllSentWasRead() { return pty_.PendingForSlave() == 0; }

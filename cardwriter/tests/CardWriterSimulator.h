// A card writer on the master side of a pty, for tests: it takes the write and read-back
// commands, keeps the card's two blocks, and answers as it is told to.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/PtyPair.h"

class CardWriterSimulator {
 public:
  using Bytes = std::vector<uint8_t>;

  // How the next command of a kind is answered. Without a queued answer a write is accepted
  // and a read-back returns the card.
  enum class Answer {
    Accept,          // write: 1B 30, the card takes the blocks
    Refuse,          // write: 1B 33, the card stays as it was
    Card,            // read-back: the card image of what was written
    OtherData,       // read-back: the card image with one digit of block A changed
    ReadFail,        // read-back: 1B 42 72 71
    InPieces,        // the normal answer, sent in several pieces, each read before the next
    TooLong,         // the normal answer with one byte more
    WrongLastByte,   // the normal answer with its last byte changed
    FirstPieceOnly,  // the first byte of the normal answer, then nothing
    Silent,          // nothing at all
    Unplug,          // the writer goes away (the pty master is closed)
  };

  CardWriterSimulator();
  ~CardWriterSimulator();

  bool ok() const { return pty_.ok(); }
  const std::string& devicePath() const { return pty_.slavePath(); }

  void QueueWriteAnswer(Answer answer);
  void QueueReadBackAnswer(Answer answer);

  // Bytes sent unasked, as a writer may do.
  void Inject(const Bytes& bytes);
  // Answers (or pieces of answers) sent so far, and whether the port has read all of them.
  size_t AnswersSent();
  bool AllSentWasRead();

  // Frames received so far, as they came (bytes that fit no frame are kept as one-byte frames).
  std::vector<Bytes> Received();
  size_t CommandCount();
  bool WaitForCommands(size_t count, int timeoutMs);
  // The blocks on the card (empty before the first accepted write).
  std::string CardTrackA();
  std::string CardTrackB();

  static Bytes CardImage(const std::string& trackA, const std::string& trackB);

 private:
  void Run();
  void HandleFrames();
  void RespondTo(const Bytes& command);
  Bytes NormalAnswer(bool write, bool* accepted);
  void Send(const Bytes& bytes);

  testsupport::PtyPair pty_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Answer> writeAnswers_;
  std::deque<Answer> readBackAnswers_;
  std::vector<Bytes> received_;
  Bytes incoming_;
  std::string trackA_, trackB_;
  std::string pendingA_, pendingB_;
  size_t answersSent_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

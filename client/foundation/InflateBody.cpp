#include <zlib.h>

#include "FoundationTexts.h"
#include "HttpTransport.h"

int InflateBody(const unsigned char* in, unsigned long inLength, unsigned char* out, unsigned long* outLength) {
  if (!out || !outLength || (!in && inLength != 0)) return -1;
  z_stream stream{};
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = 0;
  stream.next_out = out;
  // 15 + 32: the inflater tells a gzip from a zlib header by itself.
  if (inflateInit2(&stream, 47) != Z_OK) return -1;

  const unsigned long capacity = *outLength;
  int result = 0;
  // The body position is kept apart from total_in, which also counts the retry header's bytes.
  auto bodyRead = [&] { return static_cast<unsigned long>(stream.next_in - in); };
  while (stream.total_out < capacity && bodyRead() < inLength) {
    stream.avail_in = 1;
    stream.avail_out = 1;
    int code = inflate(&stream, Z_NO_FLUSH);
    if (code == Z_STREAM_END) break;
    if (code == Z_OK) continue;
    if (code != Z_DATA_ERROR) {
      result = -1;
      break;
    }
    Bytef* resume = stream.next_in;
    stream.next_in = const_cast<Bytef*>(kZlibRetryHeader);
    stream.avail_in = sizeof kZlibRetryHeader;
    code = inflate(&stream, Z_NO_FLUSH);
    // Back onto the body where it stopped: the header is never read past its two bytes.
    stream.next_in = resume;
    stream.avail_in = 0;
    if (code != Z_OK) {
      result = -1;
      break;
    }
  }
  // Always ended, also after a failure, so the inflater's state is freed.
  if (inflateEnd(&stream) != Z_OK) result = -1;
  if (result == 0) *outLength = stream.total_out;
  return result;
}

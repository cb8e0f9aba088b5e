#include <cstdlib>
#include <cstring>

#include "oleauto.h"

namespace {

// The block holds padding, the 32-bit byte count, the text and a two-byte NUL; the padding keeps
// the text 8-byte aligned like the allocator's own blocks.
constexpr size_t kHeaderSize = 8;
constexpr UINT kMaxByteLength = 0x7FFFFFF0u;

char* BlockOf(BSTR bstr) { return reinterpret_cast<char*>(bstr) - kHeaderSize; }

BSTR AllocateBytes(const void* data, UINT byteLength) {
  if (byteLength > kMaxByteLength) return nullptr;
  char* block = static_cast<char*>(std::calloc(1, kHeaderSize + byteLength + sizeof(OLECHAR)));
  if (!block) return nullptr;
  uint32_t length = byteLength;
  std::memcpy(block + kHeaderSize - sizeof(uint32_t), &length, sizeof(length));
  if (data) std::memcpy(block + kHeaderSize, data, byteLength);
  return reinterpret_cast<BSTR>(block + kHeaderSize);
}

size_t TextLength(const OLECHAR* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(TextLength(text)));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  if (length > kMaxByteLength / sizeof(OLECHAR)) return nullptr;
  return AllocateBytes(text, length * static_cast<UINT>(sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(LPCSTR text, UINT length) { return AllocateBytes(text, length); }

INT SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT length) {
  if (!bstr) return FALSE;
  // The new text may lie inside the old string, so it is copied before the old one goes.
  BSTR fresh = SysAllocStringLen(text, length);
  if (!fresh) return FALSE;
  SysFreeString(*bstr);
  *bstr = fresh;
  return TRUE;
}

INT SysReAllocString(BSTR* bstr, const OLECHAR* text) {
  if (!text) return SysReAllocStringLen(bstr, nullptr, 0);
  return SysReAllocStringLen(bstr, text, static_cast<UINT>(TextLength(text)));
}

void SysFreeString(BSTR bstr) {
  if (bstr) std::free(BlockOf(bstr));
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  uint32_t length = 0;
  std::memcpy(&length, reinterpret_cast<char*>(bstr) - sizeof(uint32_t), sizeof(length));
  return length;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / sizeof(OLECHAR); }

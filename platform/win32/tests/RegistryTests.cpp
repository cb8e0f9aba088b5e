/*
 * Checks the registry calls and the text file that stores their data. Each test points
 * WINLAYER_HOME at an empty folder, so keys start from nothing and the user's own registry stays
 * untouched. Changes are made through the API and then checked both by querying and by reading the
 * file. The last two tests reach further: one feeds the API a handwritten file with oversized
 * keys, the other lets several processes and threads write to the same file at once.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "WinReg.h"

namespace {

// Each test gets a registry of its own in a temporary data folder.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quintara-reg-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    const char* old = std::getenv("WINLAYER_HOME");
    if (old) saved_ = old;
    // Kept apart from the text, because a variable that was unset must be unset again and not
    // merely emptied.
    hadHome_ = old != nullptr;
    setenv("WINLAYER_HOME", folder_.c_str(), 1);
  }
  void TearDown() override {
    if (hadHome_) setenv("WINLAYER_HOME", saved_.c_str(), 1);
    else unsetenv("WINLAYER_HOME");
    std::filesystem::remove_all(folder_);
  }
  // Reads the file afresh on each call, so a test sees what earlier calls have put on disk while
  // keys may still be open.
  std::string FileText() const {
    std::ifstream in(winlayer::RegistryFile());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Opens the key, reads one value and closes the key again. Failures come back as texts in angle
  // brackets, so that a test can expect them like any value. A value longer than the buffer also
  // reads as no value.
  static std::string QueryText(HKEY key, const char* sub, const char* name) {
    HKEY opened = nullptr;
    if (RegOpenKeyA(key, sub, &opened) != ERROR_SUCCESS) return "<no key>";
    char buffer[256];
    DWORD size = sizeof buffer, type = 0;
    LSTATUS status = RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS) return "<no value>";
    // The text is taken up to its NUL, which relies on the NUL being there in the data returned.
    return type == REG_SZ ? std::string(buffer) : "<type " + std::to_string(type) + ">";
  }

  std::string folder_;
  std::string saved_;
  bool hadHome_ = false;
};

TEST_F(Registry, ValuesOfEachTypeSurviveTheFile) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{1234}\\InprocServer32", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  // The blank, the quotes and the backslashes in this path all have to survive being written to
  // the text file and read back.
  const char path[] = "Z:\\opt\\lib \"x\"\\Prentolo.so";
  DWORD number = 0x12000;
  const BYTE blob[] = {0, 1, 0xfe, 0xff};
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path), ERROR_SUCCESS);
  // For REG_SZ the size counts the NUL: Apartment has 9 characters, so 10 bytes are passed.
  ASSERT_EQ(RegSetValueExA(key, "ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>("Apartment"), 10),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Misc", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  RegCloseKey(key);

  EXPECT_NE(FileText().find("[HKEY_CLASSES_ROOT\\CLSID\\{1234}\\InprocServer32]"), std::string::npos);
  EXPECT_NE(FileText().find("\"Misc\"=dword:00012000"), std::string::npos);
  // A null name means the key's default value. The key is asked for in lower case, as names ignore
  // case but the file keeps their spelling.
  EXPECT_EQ(QueryText(HKEY_CLASSES_ROOT, "clsid\\{1234}\\inprocserver32", nullptr), path);
  EXPECT_EQ(QueryText(HKEY_CLASSES_ROOT, "CLSID\\{1234}\\InprocServer32", "threadingmodel"), "Apartment");

  ASSERT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "CLSID\\{1234}\\InprocServer32", &key), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  // A null buffer asks only for type and size. The size returned here then serves as the buffer
  // size of the next query.
  ASSERT_EQ(RegQueryValueExA(key, "Misc", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(size, 4u);
  DWORD read = 0;
  ASSERT_EQ(RegQueryValueExA(key, "Misc", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
  EXPECT_EQ(read, number);
  BYTE readBlob[4] = {};
  // Too small on purpose. The call fails but sets size to the 4 bytes needed, so the same variable
  // makes the second try succeed.
  size = 2;
  EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, readBlob, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  ASSERT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, readBlob, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::memcmp(readBlob, blob, 4), 0);
  EXPECT_EQ(RegQueryValueExA(key, "Nothing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(Registry, DefaultValuesThroughRegSetValue) {
  ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, "PrentoloControl.Prentolo\\CLSID", REG_SZ, "{ABC}", 5), ERROR_SUCCESS);
  char buffer[32];
  LONG size = sizeof buffer;
  ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "PrentoloControl.Prentolo\\CLSID", buffer, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "{ABC}");
  // The size read back counts the NUL, 5 characters and 1, although the call that set the value
  // passed 5.
  EXPECT_EQ(size, 6);
  size = sizeof buffer;
  // This key was never created by name; it came into being as the parent of CLSID.
  ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "PrentoloControl.Prentolo", buffer, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "") << "a key without a default value reads empty";
  EXPECT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "Nope", buffer, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, DeletingKeys) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\A\\B", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // RegDeleteKeyA takes only a key without subkeys, so B has to go before A can.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\A"), ERROR_ACCESS_DENIED) << "it still has a subkey";
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\A\\B"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\A\\B"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\A"), ERROR_SUCCESS);

  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\T\\x\\y", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // This handle stays open while the tree above it is deleted. Writing through it must then fail
  // with ERROR_KEY_DELETED and must not bring the key back.
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\T\\x", &key), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\T"), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2), ERROR_KEY_DELETED);
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\T", &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x7777)), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, EnumeratesDirectSubkeysOnly) {
  // The keys are created out of order, and one has a deeper level. The result is sorted, and a is
  // listed although only a\deep was asked for.
  for (const char* sub : {"Root\\b", "Root\\a\\deep", "Root\\c"}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, sub, &key), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  HKEY root = nullptr;
  ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Root", &root), ERROR_SUCCESS);
  std::vector<std::string> names;
  char name[64];
  for (DWORD i = 0; RegEnumKeyA(root, i, name, sizeof name) == ERROR_SUCCESS; ++i) names.push_back(name);
  RegCloseKey(root);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
}

// A file's key lines past the original platform's limits (names of 255 characters, 512 levels)
// are no keys: reading such a file costs no more than its length, and the keys around them stay.
TEST_F(Registry, KeyLinesPastTheLimitsAreNotKeys) {
  std::string deep = "HKEY_CURRENT_USER";
  // 600 levels are beyond the limit of 512, just as the 256 characters of the next name are one
  // beyond 255.
  for (int i = 0; i < 600; ++i) deep += "\\k";
  std::ofstream(winlayer::RegistryFile()) << "Windows Registry Editor Version 5.00\n\n"
                                          << "[" << deep << "]\n\"a\"=\"deep\"\n\n"
                                          << "[HKEY_CURRENT_USER\\" << std::string(256, 'n') << "]\n\"a\"=\"long\"\n\n"
                                          << "[HKEY_CURRENT_USER\\Kept]\n\"a\"=\"kept\"\n";
  EXPECT_EQ(QueryText(HKEY_CURRENT_USER, "Kept", "a"), "kept");
  EXPECT_EQ(QueryText(HKEY_CURRENT_USER, std::string(256, 'n').c_str(), "a"), "<no key>");
  // The line is dropped as a whole; not even its first level becomes a key.
  EXPECT_EQ(QueryText(HKEY_CURRENT_USER, "k", "a"), "<no key>");
  HKEY key = nullptr;
  // Any change will do here: it makes the layer write the file again from the keys it accepted.
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Added", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(FileText().find("\\k\\k\\k"), std::string::npos) << "the next write drops what was no key";
  EXPECT_EQ(QueryText(HKEY_CURRENT_USER, "Kept", "a"), "kept");
}

// Writers in several processes and threads at once lose none of each other's keys.
TEST_F(Registry, ConcurrentWritersKeepEveryKey) {
  const int kProcesses = 3, kThreads = 3, kKeys = 10;
  // Each writer builds names from its process, thread and counter, such as p1t0k5, so no two
  // writers share a key and a lost update shows up in the final count.
  auto writeKeys = [](int process, int thread) {
    for (int k = 0; k < kKeys; ++k) {
      std::string sub = "Load\\p" + std::to_string(process) + "t" + std::to_string(thread) + "k" + std::to_string(k);
      RegSetValueA(HKEY_CURRENT_USER, sub.c_str(), REG_SZ, "v", 1);
    }
  };
  std::vector<pid_t> children;
  for (int p = 1; p <= kProcesses; ++p) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::vector<std::thread> threads;
      for (int t = 0; t < kThreads; ++t) threads.emplace_back(writeKeys, p, t);
      // The threads have to be joined first, because _exit ends the process without waiting for
      // them.
      for (auto& t : threads) t.join();
      // The child must not go on: it would run the rest of the test and then TearDown, which
      // removes the folder the others still write to.
      _exit(0);
    }
    children.push_back(child);
  }
  // The parent writes its own ten keys while the children run, so it competes with them for the
  // file.
  writeKeys(0, 0);
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  HKEY load = nullptr;
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Load", &load), ERROR_SUCCESS);
  int count = 0;
  char name[64];
  while (RegEnumKeyA(load, count, name, sizeof name) == ERROR_SUCCESS) ++count;
  RegCloseKey(load);
  // Three processes with three threads and ten keys each make 90, and the parent's ten bring it to
  // 100.
  EXPECT_EQ(count, kProcesses * kThreads * kKeys + kKeys);
}

}  // namespace

/*
 * Drives Registry through create, set, close, reopen and query, then checks both the handles and
 * the text file it saves. The file tests share a fixture that gives a private temporary folder and
 * collects reporter messages, so a test can count the reports as well as read the result codes.
 * Most of them end one Registry before building another on the same path, which proves that the
 * data went through the file and not through memory. A table of broken texts, each derived from
 * one good text or written out whole, runs through a single parameterised test. The last fixture
 * touches no files and instead saves and restores the environment variables that decide the
 * default path.
 */
#include "platform/registry.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using hmp::platform::kRegCurrentUser;
using hmp::platform::Registry;
using hmp::platform::RegKey;
using hmp::platform::RegResult;
using hmp::platform::RegType;
using hmp::platform::RegValue;

// A view, so joining a subkey needs std::u16string(kAppPath) first; calls that take the path as it
// stands pass it directly.
constexpr std::u16string_view kAppPath = u"Software\\Kestrovane\\Halvermoore Project 3";

// Gives the bytes a text value is stored as: UTF-16 with the low byte first, then a two-byte
// terminator. u"abc" becomes 61 00 62 00 63 00 00 00, and empty text still gives two bytes, which
// sets it apart from a value with no data.
std::vector<uint8_t> TextBytes(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test builds a Registry on it.
    std::ofstream(path, std::ios::binary) << text;
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/hmp_registry_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Neither this file nor its folders exist yet; the first save has to make them.
        file_ = dir_ / "Kestrovane" / "Halvermoore Project 3" / "registry.txt";
        // The reporter is shared by the whole class, not held by one Registry, so reports_ gathers
        // messages from each instance a test creates.
        Registry::SetReporter([this](const std::string& m) { reports_.push_back(m); });
    }
    void TearDown() override {
        // The reporter captured this fixture's pointer, so it has to go before the fixture is
        // destroyed.
        Registry::SetReporter(nullptr);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    fs::path file_;
    std::vector<std::string> reports_;
};

struct TypedValue {
    const char16_t* name;
    RegType type;
    std::vector<uint8_t> data;
};

// Covers ordinary values and ones whose bytes do not fit their type: text of three bytes, a dword
// of two, an unnamed type 7, a lone surrogate. These must come back byte for byte, not repaired.
// The order counts too, since the test uses a value's position here as its enumeration index.
std::vector<TypedValue> EveryKindOfValue() {
    return {
        {u"Int", RegType::kDword, {0x2a, 0, 0, 0}},
        {u"Negative", RegType::kDword, {0xff, 0xff, 0xff, 0xff}},
        {u"Double", RegType::kString, TextBytes(u"8.000000")},
        {u"Plain", RegType::kString, TextBytes(u"Hello")},
        {u"Escapes", RegType::kString, TextBytes(u"a \"q\" \\ b\nc\td\r\x01")},
        {u"Unicode", RegType::kString, TextBytes(u"\u00e9\u4e2d\U0001F600")},
        {u"Lone surrogate", RegType::kString, TextBytes(u"x\xD800y")},
        {u"Empty text", RegType::kString, TextBytes(u"")},
        {u"Unterminated text", RegType::kString, {0x41, 0x00, 0x42}},
        {u"Bytes", RegType::kBinary, {0x00, 0x01, 0xfe, 0xff}},
        {u"No bytes", RegType::kBinary, {}},
        {u"Short dword", RegType::kDword, {0x01, 0x02}},
        {u"Other type", static_cast<RegType>(7), {0x61, 0, 0, 0}},
        {u"name with = and \"quotes\"\n", RegType::kDword, {1, 2, 3, 4}},
    };
}

TEST_F(RegistryTest, EveryValueTypeRoundTripsThroughTheFile) {
    const auto values = EveryKindOfValue();
    {
        Registry reg(file_);
        RegKey key = 0;
        ASSERT_EQ(reg.CreateKey(kRegCurrentUser, std::u16string(kAppPath) + u"\\Preferences", &key),
                  RegResult::kOk);
        for (const auto& v : values) {
            ASSERT_EQ(reg.SetValue(key, v.name, v.type, v.data.data(), v.data.size()),
                      RegResult::kOk);
        }
        ASSERT_EQ(reg.CloseKey(key), RegResult::kOk);
    }
    // Taken before the second Registry exists, so the text is what the first one saved.
    const std::string text = ReadAll(file_);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Kestrovane\\Halvermoore Project "
                        "3\\Preferences]\n"),
              std::string::npos);
    EXPECT_NE(text.find("\"Double\"=sz:\"8.000000\"\n"), std::string::npos);
    // The bytes 2a 00 00 00 are one little-endian number, hence 0000002a. The newline in the
    // pattern makes sure nothing follows the value on its line.
    EXPECT_NE(text.find("\"Int\"=dword:0000002a\n"), std::string::npos);
    EXPECT_NE(text.find("\"Bytes\"=hex:00,01,fe,ff\n"), std::string::npos);

    Registry reg(file_);
    EXPECT_EQ(reg.LoadProblem(), "");
    RegKey key = 0;
    ASSERT_EQ(reg.OpenKey(kRegCurrentUser, std::u16string(kAppPath) + u"\\Preferences", &key),
              RegResult::kOk);
    for (size_t i = 0; i < values.size(); ++i) {
        RegValue read;
        ASSERT_EQ(reg.QueryValue(key, values[i].name, &read), RegResult::kOk) << i;
        EXPECT_EQ(read.type, values[i].type) << i;
        EXPECT_EQ(read.data, values[i].data) << i;
        std::u16string name;
        ASSERT_EQ(reg.EnumValue(key, static_cast<uint32_t>(i), &name), RegResult::kOk);
        EXPECT_EQ(name, values[i].name) << "values keep the order they were set";
    }
    reg.CloseKey(key);
    // Writing what was read gives the same file.
    reg.Flush();
    // Works on the saved string alone. Dereferencing the result of Read relies on the text being
    // readable, which the empty LoadProblem above has already shown.
    EXPECT_EQ(
        hmp::platform::registry_file::Write(*hmp::platform::registry_file::Read(text, nullptr)),
        text);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(RegistryTest, SuccessiveSessionsKeepEveryKey) {
    // First session, in a process of its own that ends without tidying up: two groups.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Registry* reg = new Registry(file_);  // never destroyed: closing the keys must suffice
        RegKey a = 0, b = 0;
        // The && chain matters: the second key is created relative to a, which is valid only if
        // the first call succeeded.
        bool ok = reg->CreateKey(kRegCurrentUser, std::u16string(kAppPath) + u"\\Preferences",
                                 &a) == RegResult::kOk &&
                  reg->CreateKey(a, u"Filters\\Late tasks", &b) == RegResult::kOk;
        const uint32_t one = 1;
        ok = ok && reg->SetValue(a, u"Splitter", RegType::kDword, &one, 4) == RegResult::kOk;
        ok = ok && reg->SetValue(b, u"Field", RegType::kDword, &one, 4) == RegResult::kOk;
        ok = ok && reg->CloseKey(b) == RegResult::kOk && reg->CloseKey(a) == RegResult::kOk;
        // _exit skips static destructors and exit handlers, so nothing but the CloseKey calls can
        // have saved the file. The exit code carries the result, because a failed assertion in the
        // child would not reach the parent's test run.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WIFEXITED comes first because the exit status means something only if the child was not
    // killed by a signal.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::exists(file_)) << "closing the last key writes the file";
    // Second session: reads the first one's keys, adds and changes some.
    {
        Registry reg(file_);
        RegKey a = 0, c = 0;
        ASSERT_EQ(reg.OpenKey(kRegCurrentUser, std::u16string(kAppPath) + u"\\preferences", &a),
                  RegResult::kOk)
            << "names compare without case";
        ASSERT_EQ(reg.CreateKey(a, u"Filters\\Critical", &c), RegResult::kOk);
        const uint32_t two = 2;
        reg.SetValue(a, u"Splitter", RegType::kDword, &two, 4);
        reg.SetValue(c, u"Field", RegType::kDword, &two, 4);
        reg.CloseKey(c);
        reg.CloseKey(a);
    }
    Registry reg(file_);
    RegKey filters = 0;
    ASSERT_EQ(reg.OpenKey(kRegCurrentUser, std::u16string(kAppPath) + u"\\Preferences\\Filters",
                          &filters),
              RegResult::kOk);
    std::u16string name;
    ASSERT_EQ(reg.EnumKey(filters, 0, &name), RegResult::kOk);
    // Critical was added a session later than Late tasks yet comes first, so subkeys are not
    // listed in order of creation, unlike values.
    EXPECT_EQ(name, u"Critical");
    ASSERT_EQ(reg.EnumKey(filters, 1, &name), RegResult::kOk);
    EXPECT_EQ(name, u"Late tasks");
    EXPECT_EQ(reg.EnumKey(filters, 2, &name), RegResult::kNoMoreItems);
    EXPECT_EQ(reg.EnumKey(filters, 0, &name, 8), RegResult::kMoreData)
        << "\"Critical\" needs nine characters with its terminator";

    RegKey prefs = 0;
    reg.OpenKey(kRegCurrentUser, std::u16string(kAppPath) + u"\\Preferences", &prefs);
    RegValue v;
    ASSERT_EQ(reg.QueryValue(prefs, u"splitter", &v), RegResult::kOk);
    // The second session wrote 2 over the first one's 1, and the lookup in lower case finds that
    // same value.
    EXPECT_EQ(v.data, (std::vector<uint8_t>{2, 0, 0, 0}));
    reg.CloseKey(prefs);
    reg.CloseKey(filters);
}

TEST_F(RegistryTest, FileIsReplacedAtomicallyAndPrivate) {
    {
        Registry reg(file_);
        RegKey key = 0;
        reg.CreateKey(kRegCurrentUser, kAppPath, &key);
        reg.SetValue(key, u"x", RegType::kBinary, "ab", 2);
        reg.CloseKey(key);
    }
    struct stat st {};
    ASSERT_EQ(stat(file_.c_str(), &st), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner and nothing for
    // anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(file_.parent_path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
}

TEST_F(RegistryTest, AFailedWriteIsReportedOnceAndKeepsTheSettings) {
    // The folder cannot be made: a file stands where it should be.
    WriteAll(dir_ / "blocked", "");
    Registry reg(dir_ / "blocked" / "registry.txt");
    RegKey key = 0;
    ASSERT_EQ(reg.CreateKey(kRegCurrentUser, kAppPath, &key), RegResult::kOk);
    const uint32_t x = 3;
    reg.SetValue(key, u"x", RegType::kDword, &x, 4);
    EXPECT_EQ(reg.CloseKey(key), RegResult::kIoError);
    EXPECT_EQ(reg.Flush(), RegResult::kIoError);
    // Both CloseKey and Flush tried to save and failed, but one message was sent.
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("could not be saved"), std::string::npos);
    RegValue v;
    // With nothing on disk, the value can come only from memory: a failed save must not drop it.
    ASSERT_EQ(reg.OpenKey(kRegCurrentUser, kAppPath, &key), RegResult::kOk);
    EXPECT_EQ(reg.QueryValue(key, u"x", &v), RegResult::kOk);
    reg.CloseKey(key);
}

TEST_F(RegistryTest, DeletingAKeyInvalidatesItsHandles) {
    Registry reg(file_);
    RegKey parent = 0, child = 0, grandchild = 0;
    reg.CreateKey(kRegCurrentUser, kAppPath, &parent);
    reg.CreateKey(parent, u"A", &child);
    reg.CreateKey(child, u"B", &grandchild);
    // Lower case "a" names the key created as "A", and B below it goes too, although handles to
    // both are still open.
    EXPECT_EQ(reg.DeleteKey(parent, u"a"), RegResult::kOk);
    const uint32_t x = 1;
    EXPECT_EQ(reg.SetValue(grandchild, u"v", RegType::kDword, &x, 4), RegResult::kInvalid);
    RegKey again = 0;
    EXPECT_EQ(reg.OpenKey(parent, u"A", &again), RegResult::kNotFound);
    EXPECT_EQ(reg.CreateKey(parent, u"bad\x01name", &again), RegResult::kInvalid);
    // The escaped literal is a, two backslashes, b, so there is an empty name between the
    // separators.
    EXPECT_EQ(reg.CreateKey(parent, u"a\\\\b", &again), RegResult::kInvalid)
        << "an empty level is refused";
    reg.CloseKey(grandchild);
    reg.CloseKey(child);
    reg.CloseKey(parent);
    // Handles to deleted keys still had to be closed to reach zero. The refused calls above left
    // none open, as again is never closed.
    EXPECT_EQ(reg.OpenKeyCount(), 0u);
}

// The base text for the damage table, whose cases find a fragment and alter it. A fragment changed
// here must be changed there as well. The closing comment line is part of the format: without it a
// file cut between two lines would look whole.
std::string GoodFile() {
    return "; Halvermoore Project 3 settings, format 1\n"
           "\n"
           "[HKEY_CURRENT_USER\\Software\\Kestrovane\\Halvermoore Project 3\\Preferences]\n"
           "\"Int\"=dword:0000002a\n"
           "\"Text\"=sz:\"abc\"\n"
           "\"Bytes\"=hex:01,02\n"
           "\n"
           "; end of settings\n";
}

// Guards the damage table: if the base text itself did not load, the damaged variants would be
// refused for the wrong reason.
TEST_F(RegistryTest, GoodFixtureLoads) {
    WriteAll(file_, GoodFile());
    Registry reg(file_);
    EXPECT_EQ(reg.LoadProblem(), "");
    RegKey key = 0;
    ASSERT_EQ(reg.OpenKey(kRegCurrentUser, std::u16string(kAppPath) + u"\\Preferences", &key),
              RegResult::kOk);
    RegValue v;
    EXPECT_EQ(reg.QueryValue(key, u"Text", &v), RegResult::kOk);
    EXPECT_EQ(v.data, TextBytes(u"abc"));
    reg.CloseKey(key);
}

struct Damage {
    // Becomes part of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* what;
    std::string text;
};

// GoogleTest finds this by argument lookup and prints the case name in place of the raw bytes.
void PrintTo(const Damage& damage, std::ostream* os) {
    *os << damage.what;
}

class DamagedRegistryTest : public RegistryTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedRegistryTest, GivesDefaultsReportsOnceAndKeepsTheDamagedFile) {
    const Damage& damage = GetParam();
    WriteAll(file_, damage.text);
    {
        Registry reg(file_);
        EXPECT_NE(reg.LoadProblem().find("is damaged"), std::string::npos) << reg.LoadProblem();
        EXPECT_NE(reg.LoadProblem().find(file_.string()), std::string::npos);
        ASSERT_EQ(reports_.size(), 1u);
        EXPECT_EQ(reports_[0], reg.LoadProblem());

        RegKey key = 0;
        // Some damaged texts still hold a well-formed key section, such as the one cut at a line
        // end, and even that must not be loaded in part.
        EXPECT_EQ(reg.OpenKey(kRegCurrentUser, kAppPath, &key), RegResult::kNotFound)
            << "nothing of a damaged file is used";
        ASSERT_EQ(reg.CreateKey(kRegCurrentUser, kAppPath, &key), RegResult::kOk);
        const uint32_t x = 5;
        reg.SetValue(key, u"Fresh", RegType::kDword, &x, 4);
        reg.CloseKey(key);
    }
    fs::path kept = file_;
    // Appends to the file name, giving registry.txt.damaged; the / operator would have added a
    // path level.
    kept += ".damaged";
    EXPECT_EQ(ReadAll(kept), damage.text) << "the damaged file is kept for the user";

    Registry reg(file_);
    EXPECT_EQ(reg.LoadProblem(), "");
    // Still the one report from the first load: the fresh file that replaced the damaged one loads
    // without another.
    EXPECT_EQ(reports_.size(), 1u);
}

// For the cases that cut or measure the text. Those using replace call GoodFile() anew, since
// replace edits its string in place.
const std::string kGood = GoodFile();

// Most cases break one rule of the format. cut_in_a_line keeps nine characters from the quoted
// name, ending in "Text"=sz. binary_garbage passes its length, 11, because the leading zero byte
// would otherwise end the string at once. bad_utf8 uses C0 AF, an overlong form that UTF-8
// forbids. duplicate_value replaces zero characters, which inserts a second Int before Text.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedRegistryTest,
    ::testing::Values(
        Damage{"cut_in_a_line", kGood.substr(0, kGood.find("\"Text\"") + 9)},
        Damage{"cut_at_a_line_end", kGood.substr(0, kGood.find("\"Bytes\""))}, Damage{"empty", ""},
        Damage{"binary_garbage", std::string("\x00\xff\x13garbage\n", 11)},
        Damage{"wrong_header", "[settings]\nx=1\n"},
        Damage{"bad_hex", GoodFile().replace(GoodFile().find("01,02"), 5, "0g,02")},
        Damage{"short_dword", GoodFile().replace(GoodFile().find("0000002a"), 8, "2a")},
        Damage{"unknown_type", GoodFile().replace(GoodFile().find("dword:"), 6, "qword:")},
        Damage{"unclosed_text", GoodFile().replace(GoodFile().find("\"abc\""), 5, "\"abc")},
        Damage{"bad_escape", GoodFile().replace(GoodFile().find("abc"), 3, "a\\qc")},
        Damage{"bad_utf8", GoodFile().replace(GoodFile().find("abc"), 3, "a\xC0\xAF")},
        Damage{"key_outside_root",
               GoodFile().replace(GoodFile().find("HKEY_CURRENT_USER"), 17, "HKEY_LOCAL")},
        Damage{"value_before_key",
               "; Halvermoore Project 3 settings, format 1\n\"x\"=dword:00000001\n"
               "; end of settings\n"},
        Damage{"duplicate_value",
               GoodFile().replace(GoodFile().find("\"Text\""), 0, "\"Int\"=dword:00000001\n")},
        Damage{"text_after_end", GoodFile() + "[HKEY_CURRENT_USER\\X]\n"}),
    [](const auto& info) { return std::string(info.param.what); });

class DefaultFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        const char* home = std::getenv("HOME");
        // Kept apart from the text so that TearDown can tell a variable that was unset from one
        // that was set but empty.
        hadXdg_ = xdg != nullptr;
        hadHome_ = home != nullptr;
        // Copied into a string because the pointer from getenv may not survive a later setenv.
        xdg_ = xdg ? xdg : "";
        home_ = home ? home : "";
    }
    void TearDown() override {
        hadXdg_ ? setenv("XDG_CONFIG_HOME", xdg_.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
        hadHome_ ? setenv("HOME", home_.c_str(), 1) : unsetenv("HOME");
    }
    bool hadXdg_ = false, hadHome_ = false;
    std::string xdg_, home_;
};

TEST_F(DefaultFileTest, UsesXdgConfigHomeElseDotConfig) {
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(Registry::DefaultSettingsFile(),
              fs::path("/tmp/cfg/Kestrovane/Halvermoore Project 3/registry.txt"));
    setenv("HOME", "/home/someone", 1);
    // A relative path does not count, so the result falls back to .config under HOME, just as when
    // the variable is unset.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(Registry::DefaultSettingsFile(),
              fs::path("/home/someone/.config/Kestrovane/Halvermoore Project 3/registry.txt"));
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Registry::DefaultSettingsFile(),
              fs::path("/home/someone/.config/Kestrovane/Halvermoore Project 3/registry.txt"));
}

}  // namespace

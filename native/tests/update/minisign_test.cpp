/*
 * Checks signature verification against signatures made by the real minisign tool, both directly
 * and through verify_and_install, which takes a package file, a signature text, a key and the
 * expected release. Each fixture test runs once per signing mode and starts with an old program
 * and a package side by side in a fresh folder. A good signature must replace the program; a
 * tampered one, or one made for another release, must leave the old program and remove the
 * package. The last two tests need no package and cover the accepted and refused forms of a public
 * key.
 */
#include "installer.hpp"
#include "minisign.hpp"
#include "test_support.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <sodium.h>
#include <sstream>

namespace torvane::update {
namespace {

using namespace testing;

// What the test signatures are made for, unless a case says otherwise.
const signed_release signed_for{.version = "0.2.0", .file = "pkg"};

// Rewrites one Base64 line of a .minisig text through `edit` on its decoded bytes.
std::string edit_line(const std::string &sig, std::size_t line,
                      const std::function<void(std::string &)> &edit) {
  // Split by lines, a .minisig text has the untrusted comment at 0, the signature at 1, the
  // trusted comment at 2 and the global signature at 3.
  std::vector<std::string> lines;
  std::stringstream in{sig};
  for (std::string l; std::getline(in, l);) {
    lines.push_back(l);
  }
  // Base64 decodes to fewer bytes than it has characters, so the line's own length is room enough.
  // The 100 characters of a signature line give 74 bytes: 2 for the algorithm, 8 for the key id
  // and 64 for the signature.
  std::string raw(lines.at(line).size(), '\0');
  std::size_t len = 0;
  sodium_base642bin(reinterpret_cast<unsigned char *>(raw.data()), raw.size(), lines[line].c_str(),
                    lines[line].size(), nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL);
  raw.resize(len);
  edit(raw);
  lines[line] = base64(raw);
  std::string out;
  for (const auto &l : lines) {
    out += l + "\n";
  }
  return out;
}

// The parameter picks the signing mode: true for prehashed, false for legacy. The key pairs are
// made once and shared by all tests of the suite, while the folder, package and program are new
// for each test.
class MinisignVerify : public ::testing::TestWithParam<bool> {
protected:
  static void SetUpTestSuite() {
    s_keys = std::make_unique<temp_dir>();
    // Both pairs use the same file names, so each needs its own folder or the second would
    // overwrite the first.
    fs::create_directories(*s_keys / "a");
    fs::create_directories(*s_keys / "b");
    s_key = std::make_unique<minisign_key>(*s_keys / "a");
    s_other = std::make_unique<minisign_key>(*s_keys / "b");
  }
  static void TearDownTestSuite() {
    s_key.reset();
    s_other.reset();
    // Goes last because the keys hold only paths into this folder.
    s_keys.reset();
  }

  void SetUp() override {
    m_program = m_dir / "workbench-torvane";
    write_file(m_program, "old program");
    // Lies in the program's folder, so a package left behind shows up when the tests list that
    // folder.
    m_package = m_dir / ".workbench-torvane.update-test";
    write_file(m_package, m_content);
  }

  [[nodiscard]] bool prehashed() const { return GetParam(); }

  static std::unique_ptr<temp_dir> s_keys;
  static std::unique_ptr<minisign_key> s_key;
  static std::unique_ptr<minisign_key> s_other;
  temp_dir m_dir;
  std::string m_content = random_bytes(100'000);
  fs::path m_program;
  fs::path m_package;
};

std::unique_ptr<temp_dir> MinisignVerify::s_keys;
std::unique_ptr<minisign_key> MinisignVerify::s_key;
std::unique_ptr<minisign_key> MinisignVerify::s_other;

TEST_P(MinisignVerify, AcceptsTheToolsSignatureAndInstalls) {
  const auto sig_text = s_key->sign(m_package, prehashed());
  const auto sig = parse_signature(sig_text);
  ASSERT_TRUE(sig) << sig.err().message;
  // Proves that the tool really signed in the mode asked for; otherwise both runs could test the
  // same one.
  EXPECT_EQ(sig.value().algorithm,
            prehashed() ? signature_algorithm::prehashed : signature_algorithm::legacy);
  EXPECT_EQ(sig.value().trusted_comment, "timestamp:1\tfile:pkg\tversion:0.2.0");

  const auto key = parse_public_key(s_key->configured());
  ASSERT_TRUE(key);
  const std::span bytes{reinterpret_cast<const std::uint8_t *>(m_content.data()), m_content.size()};
  EXPECT_TRUE(verify(key.value(), sig.value(), bytes));

  const auto installed =
      verify_and_install(m_package, sig_text, s_key->configured(), signed_for, m_program);
  ASSERT_TRUE(installed) << installed.err().message;
  EXPECT_EQ(read_file(m_program), m_content);
  // The package has become the program, so just one name remains.
  EXPECT_EQ(list_dir(m_dir.path()), std::vector<std::string>{"workbench-torvane"});
}

TEST_P(MinisignVerify, RefusesEveryTamperingAndInstallsNothing) {
  const auto good = s_key->sign(m_package, prehashed());
  // Builds an edit that inverts the lowest bit of one decoded byte. The text stays valid Base64 of
  // the same length, so the refusal must come from the content.
  const auto flip = [](std::size_t at) {
    return [at](std::string &raw) { raw.at(at) = static_cast<char>(raw.at(at) ^ 0x01); };
  };
  // An empty `package` leaves the package as it was signed. The signature is a function so that it
  // is made inside the loop, after the package has been written again.
  const struct {
    std::string_view name;
    std::function<std::string()> signature;
    std::function<void()> package;
  } cases[] = {
      {"flipped byte in the package", [&] { return good; },
       [&] {
         auto bytes = m_content;
         bytes[54'321] ^= 0x20;
         write_file(m_package, bytes);
       }},
      {"flipped byte in the signature", [&] { return edit_line(good, 1, flip(10 + 17)); }, {}},
      {"changed trusted comment",
       [&] {
         auto text = good;
         // Keeps the length and touches only the comment, which the global signature on the last
         // line covers.
         text.replace(text.find("file:pkg"), 8, "file:pkh");
         return text;
       },
       {}},
      {"flipped byte in the global signature", [&] { return edit_line(good, 3, flip(40)); }, {}},
      {"another key's signature", [&] { return s_other->sign(m_package, prehashed()); }, {}},
      {"another key's signature under our key id",
       [&] {
         // With our id copied over bytes 2 to 9, the key ids match and only the signature check
         // itself can tell the keys apart.
         const auto ours = parse_public_key(s_key->configured()).value().id;
         return edit_line(s_other->sign(m_package, prehashed()), 1, [&](std::string &raw) {
           std::copy(ours.begin(), ours.end(), raw.begin() + 2);
         });
       },
       {}},
      {"wrong key id", [&] { return edit_line(good, 1, flip(2)); }, {}},
      {"unknown algorithm",
       [&] { return edit_line(good, 1, [](std::string &raw) { raw[1] = 'X'; }); },
       {}},
      {"truncated file", [&] { return good.substr(0, good.size() / 2); }, {}},
      {"signature line cut short",
       [&] {
         auto text = good;
         const auto line = text.find('\n') + 1;
         // Takes 10 of the 100 characters, and 90 is not a multiple of 4, so the line is no longer
         // whole Base64.
         text.erase(line + 20, 10);
         return text;
       },
       {}},
      {"garbled Base64",
       [&] {
         auto text = good;
         text[text.find('\n') + 5] = '*';
         return text;
       },
       {}},
      {"empty file", [] { return std::string{}; }, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Needed in every round: the refusal before has deleted the package, and one row alters it.
    write_file(m_package, m_content);
    if (c.package) {
      c.package();
    }
    const auto r =
        verify_and_install(m_package, c.signature(), s_key->configured(), signed_for, m_program);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.err().code, errc::signature);
    EXPECT_NE(r.err().message.find("signature"), std::string::npos) << r.err().message;
    EXPECT_EQ(read_file(m_program), "old program");
    EXPECT_EQ(list_dir(m_dir.path()), std::vector<std::string>{"workbench-torvane"});
  }
}

// The signatures here are genuine and made with the right key over the right bytes. Only the
// trusted comment disagrees with `signed_for`, so these rows test the comparison of version and
// file name, including a longer version that begins with the right one and a version given twice.
TEST_P(MinisignVerify, RefusesASignatureMadeForAnotherRelease) {
  const struct {
    std::string_view name, comment, words;
  } cases[] = {
      {"another version", "timestamp:1\tfile:pkg\tversion:0.1.5",
       "made for version 0.1.5, not for the offered 0.2.0"},
      {"a version that only starts the same", "timestamp:1\tfile:pkg\tversion:0.2.0-rc.1",
       "made for version 0.2.0-rc.1"},
      {"no version (minisign's own comment)", "timestamp:1\tfile:pkg\thashed",
       "does not name the package's version"},
      {"two versions", "timestamp:1\tfile:pkg\tversion:0.2.0 version:0.1.5",
       "names the version twice"},
      {"another file", "timestamp:1\tfile:pkg.old\tversion:0.2.0",
       "made for file pkg.old, not for the offered pkg"},
      {"no file", "timestamp:1\tversion:0.2.0", "does not name the package's file"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    write_file(m_package, m_content);
    // Signs anew in each round because the comment is part of what is signed; editing it
    // afterwards would break the global signature and hide the case under test.
    const auto r = verify_and_install(m_package, s_key->sign(m_package, prehashed(), c.comment),
                                      s_key->configured(), signed_for, m_program);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.err().code, errc::signature);
    EXPECT_NE(r.err().message.find("signature"), std::string::npos) << r.err().message;
    EXPECT_NE(r.err().message.find(c.words), std::string::npos) << r.err().message;
    EXPECT_EQ(read_file(m_program), "old program");
    EXPECT_EQ(list_dir(m_dir.path()), std::vector<std::string>{"workbench-torvane"});
  }
}

// The names end up in the test names, as in
// Modes/MinisignVerify.AcceptsTheToolsSignatureAndInstalls/Legacy.
INSTANTIATE_TEST_SUITE_P(Modes, MinisignVerify, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Prehashed" : "Legacy"; });

TEST(MinisignKey, AcceptsConfiguredFileAndBareForms) {
  const temp_dir dir;
  const minisign_key key{dir.path()};
  const auto file_text = key.public_file_text();
  // Drops the comment line but keeps the line break after the key, so the bare form is accepted
  // with it.
  const auto bare = file_text.substr(file_text.find('\n') + 1);
  const auto expected = parse_public_key(key.configured());
  ASSERT_TRUE(expected);
  // The key file is a comment line and a key line of 56 characters. Any text of 112 to 114 bytes
  // takes 38 Base64 groups of 4 characters, which makes 152.
  EXPECT_EQ(key.configured().size(), 152U);
  for (const auto &form : {file_text, bare}) {
    const auto parsed = parse_public_key(form);
    ASSERT_TRUE(parsed) << form;
    EXPECT_EQ(parsed.value().id, expected.value().id);
    EXPECT_EQ(parsed.value().key, expected.value().key);
  }
}

TEST(MinisignKey, RejectsWhatIsNotAKey) {
  const temp_dir dir;
  const minisign_key key{dir.path()};
  const auto bare = key.public_file_text().substr(key.public_file_text().find('\n') + 1);
  // The 40 characters are valid Base64 but give 30 bytes instead of a key line's 42. The last text
  // unwraps properly and holds a key line that is too short, so the fault lies in the inner layer.
  const std::string texts[] = {"", "not base64 at all", "RWQ=", bare.substr(0, 40),
                               base64("untrusted comment: x\nRWQ\n")};
  for (const auto &text : texts) {
    SCOPED_TRACE(text);
    const auto r = parse_public_key(text);
    ASSERT_FALSE(r);
    EXPECT_NE(r.err().message.find("signature"), std::string::npos);
  }
}

} // namespace
} // namespace torvane::update

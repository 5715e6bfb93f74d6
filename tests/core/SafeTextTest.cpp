/*
 * Checks the escaping of text for HTML, script literals and URLs, and the turning of outside names
 * into file names and paths within a folder.
 */
#include <gtest/gtest.h>

#include "core/KestErrors.h"
#include "core/SafeText.h"
#include "support/TestSupport.h"

namespace kest {

TEST(SafeText, EscapesForHtmlScriptsAndAddresses) {
  EXPECT_EQ(HtmlEscape("<b a=\"x\">Tom & 'Jerry'</b>"),
            "&lt;b a=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/b&gt;");
  EXPECT_EQ(JsStringLiteral("a\"b\\c\n</script>"), "\"a\\\"b\\\\c\\n\\u003C/script>\"");
  EXPECT_EQ(JsStringLiteral("<!--<script>"), "\"\\u003C!--\\u003Cscript>\"");
  // A lone 0xFF is not valid UTF-8 and becomes the replacement character U+FFFD.
  EXPECT_EQ(JsStringLiteral("\xff"), "\"\xEF\xBF\xBD\"");
  EXPECT_EQ(UrlEncode("Homo sapiens/1&x=é"), "Homo%20sapiens%2F1%26x%3D%C3%A9");
}

TEST(SafeText, FileNamesStayInsideTheirFolder) {
  EXPECT_EQ(SanitizeFileName("../etc/passwd"), "_etc_passwd");
  EXPECT_EQ(SanitizeFileName("a:b*c?.txt"), "a_b_c_.txt");
  EXPECT_EQ(SanitizeFileName("..."), "_");
  EXPECT_EQ(SanitizeFileName(std::string(300, 'x')).size(), 200u);
  const std::filesystem::path dir = test::MakeTempDir("safe");
  EXPECT_EQ(SafeChildPath(dir, "help/page.htm"), dir / "help/page.htm");
  EXPECT_EQ(SafeChildPath(dir, "a/./b"), dir / "a/b");
  // Parent steps, absolute paths, drive prefixes, backslashes and an empty name all throw.
  for (const char* bad : {"../x", "/abs", "a/../../x", "C:\\x", "a\\b", "", "c:x"})
    EXPECT_THROW(SafeChildPath(dir, bad), EKestError) << bad;
  test::WriteFileBytes(dir / "r.txt", "1");
  test::WriteFileBytes(dir / "r (2).txt", "2");
  // Numbering starts at 2, and that name is taken, so 3 is next.
  EXPECT_EQ(UnusedFilePath(dir, "r.txt"), dir / "r (3).txt");
  EXPECT_EQ(UnusedFilePath(dir, "new.txt"), dir / "new.txt");
}

}  // namespace kest

// The news panel end to end, as a tester drives it: the app against the stand-in, paged by
// pushing the list, then with the stand-in gone, reloaded by pulling it.
#include <gtest/gtest.h>

#include <string>

#include "ContentServerProcess.h"
#include "tests/support/AppProcess.h"
#include "tests/support/TestRuntime.h"

namespace {

using Outcome = velunor_test::AppOutcome;
using velunor_test::RunAppScript;

// Counts matches that do not overlap, as each search resumes behind the last match: "aa" is found
// once in "aaa". The searched text must not be empty, or the search would never move on.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The dump of the first item of the list.
std::string FirstItem(const std::string& dump) {
    // The newline in the pattern ties it to an item's own line. Searching on from begin + 1 skips
    // the item just found; a last item runs to the end of the dump, and a dump without items gives
    // an empty string.
    const size_t begin = dump.find("  NewsItem\n");
    if (begin == std::string::npos) return {};
    const size_t end = dump.find("  NewsItem\n", begin + 1);
    return dump.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

}  // namespace

// Both runs use the same folder, so what the first run stored is all the second has to show once
// the server is stopped.
TEST(NewsScriptTest, TheNewsPanelPagesDownAndOfflineListsTheStoredCopies) {
    velunor_test::ContentServerProcess server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    velunor_test::TempFolder folder;
    const std::string env = "VELUNOR_CONTENT_ORIGIN=" + server.BaseUrl() + " VELUNOR_INSTAGRAM_API_ORIGIN=" +
                            server.BaseUrl() + " VELUNOR_INSTAGRAM_TOKEN=" + server.InstagramToken();
    const std::string list = "Menu/Canvas/News/NewsScroll";
    // Each push past the lower end asks for another page, and settle lets it arrive before the
    // next push: 10 items, then 20, then 30.
    const Outcome online = RunAppScript(folder,
                                  "wait 2\n"
                                  "tap Menu/Canvas/Header/Bell\n"
                                  "settle\n"
                                  "scroll " + list + " -0.01\n"
                                  "settle\n"
                                  "scroll " + list + " -0.01\n"
                                  "settle\n"
                                  "dump " + list + "/Column/NewsList\n",
                                  env);
    ASSERT_EQ(online.status, 0) << online.output;
    // 10 blog posts and 30 photo posts: three pages listed.
    EXPECT_EQ(Count(online.output, "  NewsItem\n"), 30u) << online.output;
    EXPECT_GT(Count(online.output, "[text=\"Calvora\"]"), 0u);
    EXPECT_GT(Count(online.output, "[text=\"Instagram\"]"), 0u);
    // The count equals the number of items, so an item without an age would show up here.
    EXPECT_EQ(Count(online.output, " atrás\"]"), 30u) << "every item tells its age";
    EXPECT_GT(Count(online.output, "Link  [sprite=icons/link.png]"), 0u) << "links offered";
    EXPECT_GT(Count(online.output, "Link  [inactive]"), 0u) << "an excerpt that is no link offers none";
    // Only the width is matched, since heights differ between pictures; 30 items less the one
    // without a picture leaves 29.
    EXPECT_EQ(Count(online.output, "[picture=640x"), 29u) << "all but the post without a picture";
    EXPECT_NE(online.output.find("Description  [text=\"Poucas experiências no mundo se comparam...\"]"), std::string::npos);

    // Fatal on purpose: with the server still answering, the second run would prove nothing about
    // stored copies.
    ASSERT_TRUE(server.Stop());
    // The environment is unchanged, so the app asks the same address and gets no answer. The
    // scroll to 1.01 pulls the list past its top to reload it.
    const Outcome offline = RunAppScript(folder,
                                   "wait 2\n"
                                   "tap Menu/Canvas/Header/Bell\n"
                                   "settle\n"
                                   "scroll " + list + " 1.01\n"
                                   "settle\n"
                                   "dump " + list + "/Column/NewsList\n",
                                   env);
    ASSERT_EQ(offline.status, 0) << offline.output;
    // No further page is asked for here, so one page of 10 is listed.
    EXPECT_EQ(Count(offline.output, "  NewsItem\n"), 10u) << offline.output;
    EXPECT_EQ(Count(offline.output, "[picture=640x"), 10u) << "each picture from its file";
    EXPECT_EQ(Count(offline.output, "InternetErrorItem"), 0u);
    // Two empty results would also be equal, so this check relies on the item counts above.
    EXPECT_EQ(FirstItem(offline.output), FirstItem(online.output));
}

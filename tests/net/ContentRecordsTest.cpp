/*
 * Checks how JSON answers turn into the records for posts, leads, photos and trips, and back into
 * text. The reads are lenient about the loose types a PHP site sends, such as "7" for a number or
 * false for an empty text, but a value that cannot be converted fails the whole read and leaves
 * the target as it was. The tests need no server: each feeds literal JSON to FromJson or a helper
 * built for one kind of answer, then looks at the records.
 */
#include <gtest/gtest.h>

#include "engine/Settings.h"
#include "net/BlogRecords.h"
#include "net/InstagramRecords.h"
#include "net/LeadRecords.h"

using namespace net;

TEST(ContentRecords, PostDefaultsLinksAndUndeclaredKeys) {
    PostData post;
    // Only the prefixed "wp:featuredmedia" fills featuredmedia; the plain key beside it is
    // skipped, which is why the list has one entry and not two. "predecessor-version" lands in
    // versionpredecessor. HaveImage is absent here and so reads as true.
    ASSERT_TRUE(FromJson(R"({"id":7,"title":{"rendered":"<b>T</b>"},"unknown":[1,{"x":2}],
        "_links":{"wp:featuredmedia":[{"href":"http://h/media/9","embeddable":true}],
                  "featuredmedia":[{"href":"ignored"}],"predecessor-version":[{"count":2,"href":"v"}]}})", post));
    EXPECT_EQ(post.id, 7);
    EXPECT_TRUE(post.HaveImage);
    EXPECT_EQ(post.title.rendered, "<b>T</b>");
    ASSERT_EQ(post._links.featuredmedia.size(), 1u);
    EXPECT_EQ(post._links.featuredmedia[0].href, "http://h/media/9");
    EXPECT_EQ(post._links.featuredmedia[0].count, 0);
    ASSERT_EQ(post._links.versionpredecessor.size(), 1u);
    EXPECT_EQ(post._links.versionpredecessor[0].count, 2);

    PostData noImage;
    ASSERT_TRUE(FromJson(R"({"HaveImage":false,"template":"wide"})", noImage));
    EXPECT_FALSE(noImage.HaveImage);
    // The key "template" is a C++ keyword, hence the underscore in the member's name.
    EXPECT_EQ(noImage.template_, "wide");
}

TEST(ContentRecords, BlogDataRoundTripDropsLinksAndKeepsOrder) {
    BlogData blog;
    // FromPostList takes the bare list the site sends, while ToJson writes the same posts wrapped
    // as {"data":[...]}. That is why the text is read back with FromJson below and not with
    // FromPostList.
    ASSERT_TRUE(BlogData::FromPostList(
        R"([{"link":"l","id":1,"date_gmt":"2026-01-02T03:04:05","sticky":true,"_links":{"self":[{"href":"s"}]},
            "content":{"rendered":"<p>é</p>"},"HaveImage":false},{"id":2}])", blog));
    ASSERT_EQ(blog.data.size(), 2u);
    auto text = ToJson(blog);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("_links"), std::string::npos);
    // rfind with position 0 tests whether the text starts with this prefix. It fixes the field
    // order and shows that "date", missing in the input, is written as an empty text.
    EXPECT_EQ(text->rfind(R"({"data":[{"id":1,"date":"","date_gmt":"2026-01-02T03:04:05",)", 0), 0u) << *text;
    EXPECT_LT(text->find("\"link\""), text->find("\"HaveImage\""));

    BlogData back;
    ASSERT_TRUE(FromJson(*text, back));
    ASSERT_EQ(back.data.size(), 2u);
    EXPECT_TRUE(back.data[0]._links.self.empty());
    EXPECT_EQ(back.data[0].content.rendered, "<p>é</p>");
    EXPECT_FALSE(back.data[0].HaveImage);
    EXPECT_TRUE(back.data[0].sticky);
    EXPECT_TRUE(back.data[1].HaveImage);
    // Writing the records that were read back gives the same text again, so storing and loading
    // repeatedly does not change a copy.
    EXPECT_EQ(ToJson(back), text);
}

TEST(ContentRecords, FailedReadsLeaveTheTargetUnchanged) {
    struct Case { const char* json; const char* why; };
    // The number cases sit just outside the 32-bit range: 2147483648 is one above the highest
    // value and -2147483649 one below the lowest. In the last case the byte C3 opens a two-byte
    // character, but 28 cannot continue one.
    const Case cases[] = {
        {R"({"data":[]})", "an object where a list is expected"},
        {"not json", "not JSON"},
        {R"([{"id":"7x"}])", "a text that is no number where a number is expected"},
        {R"([{"id":2147483648}])", "a number over 32 bits"},
        {R"([{"id":"2147483648"}])", "a number text over 32 bits"},
        {R"([{"id":-2147483649}])", "a number under 32 bits"},
        {R"([{"id":1.5}])", "a fraction"},
        {R"([{"id":{"n":1}}])", "an object where a number is expected"},
        {R"([{"sticky":2}])", "a number other than 0 or 1 where a flag is expected"},
        {R"([{"title":"x"}])", "a text where a record is expected"},
        {"[{\"slug\":\"\xC3\x28\"}]", "invalid UTF-8"},
    };
    for (const auto& c : cases) {
        BlogData blog;
        // Three empty posts go in first, so a read that cleared the list or appended to it before
        // failing would change the size.
        blog.data.resize(3);
        const auto read = BlogData::FromPostList(c.json, blog);
        EXPECT_FALSE(read) << c.why;
        EXPECT_FALSE(read.Error().empty()) << c.why;
        EXPECT_EQ(blog.data.size(), 3u) << c.why;
    }
    std::vector<LeedData> leads(1);
    EXPECT_FALSE(FromJson(R"({"id":1})", leads));
    // An empty list is a successful read, so it replaces the one lead that was there; the failed
    // read above did not touch it.
    EXPECT_TRUE(FromJson("[]", leads));
    EXPECT_TRUE(leads.empty());
    PostData edge;
    // Both ends of the 32-bit range are still accepted, which marks the exact border of the
    // refused cases above.
    EXPECT_TRUE(FromJson(R"({"id":-2147483648,"author":2147483647})", edge));
    EXPECT_EQ(edge.id, INT32_MIN);
}

TEST(ContentRecords, InvalidTextIsNeverWritten) {
    BlogData blog;
    // The bytes FF and FE never occur in UTF-8, so the write fails as a whole instead of producing
    // text that other readers would refuse.
    blog.data.emplace_back().slug = "\xFF\xFE";
    EXPECT_FALSE(ToJson(blog));
}

TEST(ContentRecords, ConvertibleFieldsAreConvertedInsteadOfLosingTheAnswer) {
    struct Case { const char* json; int32_t id; bool sticky; const char* slug; };
    // Texts become numbers or flags, and numbers become text, as in slug 12 to "12". Empty texts,
    // false and empty lists stand for nothing and give 0, false or "". The fifth case does this
    // for records too: title, guid and _links arrive as [] or false and the read still succeeds.
    const Case cases[] = {
        {R"({"id":"7","sticky":1,"slug":12})", 7, true, "12"},
        {R"({"id":7,"sticky":"1","slug":"a"})", 7, true, "a"},
        {R"({"id":"-3","sticky":"true"})", -3, true, ""},
        {R"({"id":false,"sticky":"0","slug":false})", 0, false, ""},
        {R"({"id":"","sticky":"","slug":"","title":[],"guid":false,"_links":[]})", 0, false, ""},
        {R"({"id":0,"sticky":0,"slug":[]})", 0, false, ""},
    };
    for (const auto& c : cases) {
        PostData post;
        const auto read = FromJson(c.json, post);
        ASSERT_TRUE(read) << c.json << ": " << read.Error();
        EXPECT_EQ(post.id, c.id) << c.json;
        EXPECT_EQ(post.sticky, c.sticky) << c.json;
        EXPECT_EQ(post.slug, c.slug) << c.json;
    }
}

TEST(ContentRecords, OddLeadsFromTheCustomFieldLayerDoNotHideTheOthers) {
    const char* list = R"([
        {"id":1,"acf":{"email":"ana@exemplo.com.br","viagens_de_interesse":[{"term_id":"2","name":"Maldivas","count":"1"}],
                       "receber_novidades":"1"},"viagens":[2]},
        {"id":"2","acf":[]},
        {"id":3,"acf":{"email":"","viagens_de_interesse":false,"receber_novidades":false}},
        {"id":4,"acf":{"email":false,"viagens_de_interesse":"","receber_novidades":""},"viagens":false},
        {"id":5,"acf":false,"title":{"rendered":"Bia"}}
    ])";
    // The leads after the first show the forms an unfilled field can take: an empty list, false or
    // an empty text, for a single field or for the whole acf record. Each must read as empty,
    // since one failure would lose the entire list.
    std::vector<LeedData> leads;
    const auto read = FromJson(list, leads);
    ASSERT_TRUE(read) << read.Error();
    ASSERT_EQ(leads.size(), 5u);
    EXPECT_EQ(leads[0].acf.email, "ana@exemplo.com.br");
    EXPECT_TRUE(leads[0].acf.receber_novidades);
    ASSERT_EQ(leads[0].acf.viagens_de_interesse.size(), 1u);
    EXPECT_EQ(leads[0].acf.viagens_de_interesse[0].term_id, 2);
    EXPECT_EQ(leads[0].acf.viagens_de_interesse[0].count, 1);
    EXPECT_EQ(leads[1].id, 2);
    // Starts at 1 because lead 0 is the one with its fields filled in.
    for (size_t i = 1; i < leads.size(); ++i) {
        EXPECT_TRUE(leads[i].acf.email.empty()) << i;
        EXPECT_TRUE(leads[i].acf.viagens_de_interesse.empty()) << i;
        EXPECT_FALSE(leads[i].acf.receber_novidades) << i;
        EXPECT_TRUE(leads[i].viagens.empty()) << i;
    }
    EXPECT_EQ(leads[4].title.rendered, "Bia");
    // Addresses are compared without regard to case. The empty address finds nothing, although
    // four of the leads have an empty email, so a caller without an address does not receive other
    // people's leads.
    EXPECT_EQ(LeadsWithEmail(leads, "ANA@exemplo.com.br").size(), 1u);
    EXPECT_TRUE(LeadsWithEmail(leads, "").empty());
}

TEST(ContentRecords, LeadWriteAnswerIsOneObjectOrAList) {
    struct Case { const char* json; size_t count; bool ok; };
    const Case cases[] = {
        {R"({"id":9,"acf":{"email":"a@b.com"}})", 1, true},
        {R"([{"id":9},{"id":10}])", 2, true},
        {"[]", 0, true},
        {R"("enviado")", 0, false},
        {"<html>", 0, false},
    };
    for (const auto& c : cases) {
        // Seven leads are put in first, a size that matches no good answer, so an untouched target
        // can be told from a replaced one.
        std::vector<LeedData> leads(7);
        const auto read = ReadLeadAnswer(c.json, leads);
        EXPECT_EQ(bool(read), c.ok) << c.json;
        EXPECT_EQ(leads.size(), c.ok ? c.count : 7u) << c.json;
    }
}

TEST(ContentRecords, PhotoFeedReadsDataOnlyAndTextTimes) {
    InstagramData feed;
    // Unknown keys such as "pagination" and "meta" are skipped. The time comes as text here but is
    // stored as a number.
    ASSERT_TRUE(FromJson(R"({"pagination":{},"meta":{"code":200},"data":[{"id":"p1","created_time":"1797881400",
        "caption":{"text":"Bom dia","from":{"username":"calvora"}},
        "images":{"standard_resolution":{"width":640,"height":640,"url":"http://h/p1.jpg"}}}]})", feed));
    ASSERT_EQ(feed.data.size(), 1u);
    EXPECT_EQ(feed.data[0].created_time, 1797881400);
    EXPECT_EQ(feed.data[0].caption.text, "Bom dia");
    EXPECT_EQ(feed.data[0].caption.from.username, "calvora");
    EXPECT_EQ(feed.data[0].images.standard_resolution.width, 640);
    // The first text is a number too large for 32 bits, the second has a letter after its digits;
    // both fail the read instead of being cut short.
    EXPECT_FALSE(FromJson(R"({"data":[{"created_time":"99999999999"}]})", feed));
    EXPECT_FALSE(FromJson(R"({"data":[{"created_time":"12a"}]})", feed));

    // Times as numbers or as text, in the post and in its caption, and a null caption.
    const auto read = FromJson(R"({"data":[
        {"id":"a","created_time":1797881400,"caption":{"text":"Oi","created_time":1797881400}},
        {"id":"b","created_time":"1797881401","caption":{"text":"Olá","created_time":"1797881401"}},
        {"id":"c","created_time":1797881402,"caption":null}]})", feed);
    ASSERT_TRUE(read) << read.Error();
    ASSERT_EQ(feed.data.size(), 3u);
    EXPECT_EQ(feed.data[0].created_time, 1797881400);
    // The caption keeps its time as text while the post keeps a number, so 1797881400 has to be
    // converted in opposite directions depending on where it stands.
    EXPECT_EQ(feed.data[0].caption.created_time, "1797881400");
    EXPECT_EQ(feed.data[1].caption.created_time, "1797881401");
    EXPECT_EQ(feed.data[2].created_time, 1797881402);
    EXPECT_TRUE(feed.data[2].caption.text.empty());
}

TEST(ContentRecords, TripIdListsAndArrayHelper) {
    EXPECT_EQ(JoinTripIds({2, 3}), "2,3");
    EXPECT_EQ(JoinTripIds({7}), "7");
    EXPECT_EQ(JoinTripIds({}), "");

    std::vector<TripData> trips(2);
    trips[0].id = 4, trips[0].name = "Maldivas";
    auto text = JsonHelper::arrayToJson(trips);
    ASSERT_TRUE(text);
    auto back = JsonHelper::getJsonArray<TripData>(*text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0].name, "Maldivas");
    // What arrayToJson writes can be read back, but a bare empty list is refused here, unlike
    // FromJson into a vector, which accepts "[]".
    EXPECT_FALSE(JsonHelper::getJsonArray<TripData>("[]"));
}

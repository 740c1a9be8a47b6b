// The film page's player: the quality chooser, the stream address taken from an entry's query, and the
// double-tap seek.
#include "tests/pages/FilmFixture.h"

#include <QComboBox>
#include <QPointF>
#include <QWidget>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Pellumar::Tests {
namespace {

using namespace std::chrono_literals;
using Urls = std::vector<std::pair<std::string, std::string>>;

std::string Playback(const std::string& group, const std::string& video, const std::string& quality) {
    return Base() + "proxy.php?group_id=" + group + "&video_id=" + video + "&quality=" + quality;
}

std::vector<std::string> ShownEntries(const platform::xaml::ComboBox& chooser) {
    std::vector<std::string> entries;
    auto combo = qobject_cast<QComboBox*>(chooser.Widget());
    for (int i = 0; combo && i < combo->count(); ++i) {
        entries.push_back(combo->itemText(i).toStdString());
    }
    return entries;
}

struct ChooserCase {
    const char* Name;
    Urls Offered;
    std::optional<std::string> Selected; // absent: nothing selected and nothing played
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const ChooserCase& c, std::ostream* out) {
    *out << c.Name;
}

class FilmChooserTest : public FilmPageTest, public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(FilmChooserTest, ListsTheAddressesAndPrefers720) {
    ServeFilm(FilmWithUrls(GetParam().Offered));
    auto page = OpenFilm();
    ASSERT_TRUE(page);
    auto& chooser = *Access::QualityComboBox(*page);

    // Every entry shows the stream address, in the answer's order (the service has pointed it at the proxy).
    std::vector<std::string> expected;
    for (auto& [quality, address] : GetParam().Offered) {
        auto proxied = address;
        if (auto at = proxied.find("pellumar.php"); at != std::string::npos) {
            proxied.replace(at, 12, "proxy.php");
        }
        expected.push_back(proxied);
    }
    EXPECT_EQ(ShownEntries(chooser), expected);

    auto selected = platform::xaml::ToText(chooser.SelectedValue());
    auto player = Access::VideoPlayer(*page);
    if (GetParam().Selected) {
        EXPECT_EQ(selected, GetParam().Selected);
        EXPECT_EQ(PlayerSource(*player), Playback("7", "9", *GetParam().Selected));
        EXPECT_EQ(Access::CurrentVideoUrl(*page), Playback("7", "9", *GetParam().Selected));
    } else {
        EXPECT_EQ(chooser.SelectedIndex(), -1);
        EXPECT_EQ(PlayerSource(*player), std::nullopt);
        EXPECT_EQ(Access::CurrentVideoUrl(*page), std::nullopt);
    }
}

const std::string Ids = "?group_id=7&video_id=9";

INSTANTIATE_TEST_SUITE_P(
    Qualities, FilmChooserTest,
    ::testing::Values(
        ChooserCase{
            "SecondKeyIs720", {{"480", StreamAddress(Ids + "&q=480")}, {"720", StreamAddress(Ids)}}, "720"},
        ChooserCase{"No720TakesTheFirstKey",
                    {{"1080", StreamAddress(Ids)}, {"480", StreamAddress(Ids + "&q=480")}},
                    "1080"},
        ChooserCase{"KeyOnlyBeginningWith720DoesNotCount",
                    {{"480", StreamAddress(Ids)}, {"7200", StreamAddress(Ids)}, {"720p", StreamAddress(Ids)}},
                    "480"},
        ChooserCase{"KeysCompareExactly", {{"HD", StreamAddress(Ids)}, {"hd", StreamAddress(Ids)}}, "HD"},
        ChooserCase{"NoAddresses", {}, std::nullopt},
        ChooserCase{"EmptyFirstKey", {{"", StreamAddress(Ids)}, {"480", StreamAddress(Ids)}}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FilmPageTest, FilmWithoutVideoLeavesThePlayerAlone) {
    ServeFilm(Json{{"Title", "Silent Lanterns"}});
    auto page = OpenFilm();
    ASSERT_TRUE(page);
    EXPECT_EQ(Access::TextBlocks(*page)[0]->Text(), "Silent Lanterns");
    EXPECT_TRUE(Access::QualityComboBox(*page)->ItemsSource().empty());
    EXPECT_EQ(PlayerSource(*Access::VideoPlayer(*page)), std::nullopt);
}

struct QueryCase {
    const char* Name;
    std::string Address;                 // the entry's address as the site gives it
    std::optional<std::string> Playback; // absent: nothing played
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const QueryCase& c, std::ostream* out) {
    *out << c.Name;
}

class FilmQueryTest : public FilmPageTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(FilmQueryTest, TakesTheIdsFromTheEntrysQuery) {
    ServeFilm(FilmWithUrls({{"720", GetParam().Address}}));
    auto page = OpenFilm();
    ASSERT_TRUE(page);
    // The entry is selected whether or not its address gives something to play.
    EXPECT_EQ(platform::xaml::ToText(Access::QualityComboBox(*page)->SelectedValue()), "720");
    EXPECT_EQ(PlayerSource(*Access::VideoPlayer(*page)), GetParam().Playback);
    EXPECT_EQ(Access::CurrentVideoUrl(*page), GetParam().Playback);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, FilmQueryTest,
    ::testing::Values(
        QueryCase{"Plain", StreamAddress("?group_id=7&video_id=9"), Playback("7", "9", "720")},
        QueryCase{"OtherKeysAndAFragmentIgnored",
                  "https://cdn.example/x.php?a=1&video_id=9&group_id=7#group_id=8",
                  Playback("7", "9", "720")},
        QueryCase{"NoQuery", StreamAddress(""), std::nullopt},
        QueryCase{"MissingVideoId", StreamAddress("?group_id=7"), std::nullopt},
        QueryCase{"KeyInAnotherCase", StreamAddress("?Group_id=7&video_id=9"), std::nullopt},
        QueryCase{"EmptyGroupId", StreamAddress("?group_id=&video_id=9"), std::nullopt},
        QueryCase{"EmptyVideoId", StreamAddress("?group_id=7&video_id="), std::nullopt},
        QueryCase{"RepeatedKeyLastWins", StreamAddress("?group_id=1&video_id=9&group_id=7"),
                  Playback("7", "9", "720")},
        QueryCase{"PieceWithTwoEqualsSkipped", StreamAddress("?group_id=7=8&video_id=9"), std::nullopt},
        QueryCase{"PieceWithoutEqualsSkipped", StreamAddress("?group_id&video_id=9"), std::nullopt},
        QueryCase{"EmptyPiecesSkipped", StreamAddress("?&&group_id=7&&video_id=9&"),
                  Playback("7", "9", "720")},
        QueryCase{"DoubleQuestionMark", StreamAddress("??group_id=7&video_id=9"), std::nullopt},
        QueryCase{"EscapedKeyNotDecoded", StreamAddress("?group%5Fid=7&video_id=9"), std::nullopt},
        // Values are decoded, then escaped again where they go into the proxy's address.
        QueryCase{"EscapedSlash", StreamAddress("?group_id=a%2Fb&video_id=9"), Playback("a%2Fb", "9", "720")},
        QueryCase{"PlusKept", StreamAddress("?group_id=a+b&video_id=9"), Playback("a%2Bb", "9", "720")},
        QueryCase{"Utf8Escapes", StreamAddress("?group_id=%C3%A9&video_id=9"),
                  Playback("%C3%A9", "9", "720")},
        QueryCase{"EscapedPercent", StreamAddress("?group_id=50%25&video_id=9"),
                  Playback("50%25", "9", "720")},
        QueryCase{"ValueCannotAddParameters", StreamAddress("?group_id=7%26quality%3D1080&video_id=9"),
                  Playback("7%26quality%3D1080", "9", "720")},
        QueryCase{"NotAnAddress", "not an address?group_id=7&video_id=9", std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FilmPageTest, QualityKeyIsEscapedInTheStreamAddress) {
    ServeFilm(FilmWithUrls({{"7 2&0", StreamAddress("?group_id=7&video_id=9")}}));
    auto page = OpenFilm();
    ASSERT_TRUE(page);
    EXPECT_EQ(PlayerSource(*Access::VideoPlayer(*page)), Playback("7", "9", "7%202%260"));
}

TEST_F(FilmPageTest, SetUpPlaysTheChosenQualityTwice) {
    ServeFilm(FilmWithUrls({{"480", StreamAddress("?group_id=7&video_id=4")},
                            {"720", StreamAddress("?group_id=7&video_id=9")}}));
    auto page = Open(std::string("42"));
    ASSERT_TRUE(page);
    auto player = Access::VideoPlayer(*page);
    // Runs after the page's own handler: it sees what the handler played, then takes it away again, so
    // that only the set-up's own playback step can put it back.
    std::vector<std::optional<std::string>> seenBySelection;
    Access::QualityComboBox(*page)->SelectionChanged.Add(
        [&](const std::any&, platform::xaml::SelectionChangedEventArgs&) {
            seenBySelection.push_back(PlayerSource(*player));
            player->Source(platform::uri::Uri("https://elsewhere.invalid/none"));
        });
    ASSERT_TRUE(RunUntil([&] { return Access::Movie(*page) != nullptr; }));

    EXPECT_EQ(seenBySelection, (std::vector<std::optional<std::string>>{Playback("7", "9", "720")}));
    EXPECT_EQ(PlayerSource(*player), Playback("7", "9", "720"));
}

TEST_F(FilmPageTest, ChoosingAnotherQualityPlaysIt) {
    ServeFilm(FilmWithUrls({{"480", StreamAddress("?group_id=7&video_id=4")},
                            {"720", StreamAddress("?group_id=7&video_id=9")},
                            {"1080", StreamAddress("?group_id=7")}}));
    auto page = OpenFilm();
    ASSERT_TRUE(page);
    auto& chooser = *Access::QualityComboBox(*page);
    auto player = Access::VideoPlayer(*page);

    // As the user picks it in the drop-down.
    qobject_cast<QComboBox*>(chooser.Widget())->setCurrentIndex(0);
    EXPECT_EQ(PlayerSource(*player), Playback("7", "4", "480"));

    // An entry without a video id is selected, but the player keeps what it played.
    chooser.SelectedIndex(2);
    EXPECT_EQ(platform::xaml::ToText(chooser.SelectedValue()), "1080");
    EXPECT_EQ(PlayerSource(*player), Playback("7", "4", "480"));
    EXPECT_EQ(Access::CurrentVideoUrl(*page), Playback("7", "4", "480"));

    // Nothing selected: the handler has nothing to play.
    chooser.SelectedIndex(-1);
    EXPECT_EQ(PlayerSource(*player), Playback("7", "4", "480"));
}

struct TapCase {
    const char* Name;
    std::chrono::milliseconds Start;
    double X; // on a player 400 wide
    std::chrono::milliseconds Expected;
};

// Names the case in test lists instead of a dump of its bytes.
[[maybe_unused]] void PrintTo(const TapCase& c, std::ostream* out) {
    *out << c.Name;
}

class FilmDoubleTapTest : public FilmPageTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(FilmDoubleTapTest, SeeksTenSecondsByTheHalfTapped) {
    ServeFilm(Json::object());
    // No film and no source: the seek works on the player alone.
    auto page = Open(std::any());
    ASSERT_TRUE(page);
    auto player = Access::VideoPlayer(*page);
    QWidget* widget = player->Widget();
    widget->resize(400, 300);
    ASSERT_EQ(player->ActualWidth(), 400);
    player->Position(GetParam().Start);

    platform::xaml::DoubleTappedRoutedEventArgs tap;
    QPointF global = widget->mapToGlobal(QPointF(GetParam().X, 150));
    tap.GlobalPosition({global.x(), global.y()});
    player->DoubleTapped.Raise(platform::xaml::Box(player), tap);

    EXPECT_EQ(player->Position(), GetParam().Expected);
    EXPECT_FALSE(tap.Handled());
}

INSTANTIATE_TEST_SUITE_P(
    Taps, FilmDoubleTapTest,
    ::testing::Values(TapCase{"LeftEdge", 15s, 0, 5s}, TapCase{"JustLeftOfHalf", 15s, 199.5, 5s},
                      TapCase{"ExactlyHalf", 15s, 200, 25s}, TapCase{"RightEdge", 15s, 399, 25s},
                      TapCase{"BeyondTheRight", 15s, 500, 25s},
                      // The page asks for minus 7 seconds; the player keeps to the media.
                      TapCase{"NearTheStart", 3s, 10, 0s}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace Pellumar::Tests

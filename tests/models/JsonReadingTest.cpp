/*
 * Feeds JSON answers to ReadJson and checks the record that comes out and the errors reported on
 * the way. Most cases are table rows holding an input, the expected record as a line of RecordText
 * output, and the expected error paths. Read does the work for them: it reads each input both with
 * a recording handler and without settings, and fails if the two records differ. The text and
 * integer suites wrap a single value in a fixed answer and build the expected line from the case.
 * The last two tests call ReadJson directly because they need handlers of their own.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "models/JsonReading.h"
#include "models/JsonReadingSettings.h"
#include "tests/models/RecordText.h"

namespace Pellumar::Tests {

using namespace std::string_literals;
using namespace Pellumar::Models;

namespace {

// Selects the record type that Read asks ReadJson for: List gives an ApiResponse, Film a
// DetailedMovieResponse.
enum class Answer { List, Film };

// Reads with a handler that records where each error arose (and marks it handled, as the lenient
// rules do), and checks that the plain reading gives the same record.
struct Reading {
    // Text of the reading made with the recording handler, not of the plain one.
    std::string Record;
    // Paths in the order the handler was called. Nothing is merged, so an error reported twice
    // appears twice and fails the row.
    std::vector<std::string> ErrorPaths;
};

// Runs the same text through ReadJson twice. The checks in here are non-fatal, so even when one
// fails the caller still gets the record and the paths and can compare them with its own
// expectations.
Reading Read(Answer answer, std::string_view json) {
    Reading reading;
    JsonReadingSettings settings;
    // The handler holds references to locals of this function, so these settings must not be kept
    // beyond the call.
    settings.Error = [&](JsonErrorContext& context) {
        reading.ErrorPaths.push_back(context.Path);
        EXPECT_FALSE(context.Message.empty()) << "error at " << context.Path;
        // Without this the first error would end the reading with a null record, and no later path
        // would be collected.
        context.Handled = true;
    };
    std::string plain;
    // The record type is a template argument and has to be known at compile time, so the value
    // from the table is turned into a branch here.
    if (answer == Answer::List) {
        reading.Record = RecordText(ReadJson<ApiResponse>(json, settings));
        plain = RecordText(ReadJson<ApiResponse>(json));
    } else {
        reading.Record = RecordText(ReadJson<DetailedMovieResponse>(json, settings));
        plain = RecordText(ReadJson<DetailedMovieResponse>(json));
    }
    // Rows with expected errors pass through here too, so this also pins down that reading without
    // settings gets past those errors to the same record.
    EXPECT_EQ(plain, reading.Record) << "the plain reading differs from the one with a recording handler";
    return reading;
}

// Joins the given number of copies of a piece; zero copies give an empty text. The deep-nesting
// rows use it to build their brackets.
std::string Repeat(std::string_view piece, std::size_t times) {
    std::string text;
    // Sets the room aside once: a million copies of the five-character piece {"a": need 5,000,000
    // bytes, which would otherwise be reached by repeated growing and copying.
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A 1 followed by 399 sevens, about 1.8e399, while a double ends near 1.8e308. It is a plain
// integer without an exponent, so it reaches the out-of-range rules by another spelling than 1e400
// does.
const std::string FourHundredDigits = "1" + std::string(399, '7');
// Levels of nesting. A reader that called itself once per level would be likely to exhaust the
// call stack at this depth.
constexpr std::size_t MillionDeep = 1'000'000;

// One row of the tables below: an input and everything that reading it must produce.
struct ReadingCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its table.
    const char* Name;
    Answer Kind;
    // A std::string rather than a char pointer, so that it keeps its length when the text contains
    // a NUL byte.
    std::string Json;
    // The line RecordText writes. Members stand in the order of the record's fields, whatever
    // their order in Json.
    std::string Expected;
    // Compared in order and in full. An empty list means no error at all, while a list with one
    // empty string means one error that belongs to the outermost value.
    std::vector<std::string> ErrorPaths;
};

// GoogleTest finds this through the namespace of ReadingCase and uses it to show the parameter.
// Writing only the name keeps the inputs of a million brackets out of the test output.
void PrintTo(const ReadingCase& c, std::ostream* os) {
    *os << c.Name;
}

// Holds no state; it only ties the tables below to the one test body that checks them all.
class ReadingRulesTest : public testing::TestWithParam<ReadingCase> {};

// Both comparisons are EXPECT, so a failing row shows the wrong record and the wrong paths
// together.
TEST_P(ReadingRulesTest, GivesTheRecordAndReportsEachError) {
    const ReadingCase& c = GetParam();
    Reading reading = Read(c.Kind, c.Json);
    EXPECT_EQ(reading.Record, c.Expected);
    EXPECT_EQ(reading.ErrorPaths, c.ErrorPaths);
}

// Short names that keep the table rows narrow.
const auto L = Answer::List;
const auto F = Answer::Film;

// Around the object only white space is accepted, plus a UTF-8 byte order mark in front. Any other
// outermost value, a bare null included, gives a null record and one error with an empty path.
// Text after the object costs the whole record: ObjectThenComment has a good total and still ends
// as no record, whereas a fault inside the braces keeps what came before it, as the EndsEarly rows
// show. The rows with a NUL byte need the s suffix, because a plain literal would be cut at that
// byte and lose the part being tested.
INSTANTIATE_TEST_SUITE_P(
    TopLevel, ReadingRulesTest,
    testing::Values(
        ReadingCase{"EmptyObject", L, "{}", "{}", {}},
        ReadingCase{"WhiteSpaceAround", L, " \r\n\t{\"total\":\"5\"}\r\n\n", "{Total=\"5\"}", {}},
        ReadingCase{"ByteOrderMarkBefore", L, "\xEF\xBB\xBF{\"total\":\"5\"}", "{Total=\"5\"}", {}},
        ReadingCase{"EmptyText", L, "", "no record", {""}},
        ReadingCase{"WhiteSpaceOnly", L, " \n\t ", "no record", {""}},
        ReadingCase{"Null", L, "null", "no record", {""}},
        ReadingCase{"Array", L, "[{\"id\":\"1\"}]", "no record", {""}},
        ReadingCase{"String", L, "\"films\"", "no record", {""}},
        ReadingCase{"Number", F, "42", "no record", {""}},
        ReadingCase{"Boolean", F, "true", "no record", {""}},
        ReadingCase{"HtmlPage", L, "<html><body>502 Bad Gateway</body></html>", "no record", {""}},
        ReadingCase{
            "ObjectThenHtmlComment", L, "{\"total\":\"5\"}<!-- served from cache -->", "no record", {""}},
        ReadingCase{"ObjectThenSecondObject", F, "{}{}", "no record", {""}},
        ReadingCase{"ObjectThenNulByte", L, "{\"total\":\"5\"}\0"s, "no record", {""}},
        ReadingCase{"ObjectThenNulByteAndMore", L, "{\"total\":\"5\"}\n\0{}"s, "no record", {""}},
        ReadingCase{"ObjectThenComment", L, "{\"total\":\"5\"} // done", "no record", {""}}),
    [](const auto& info) { return info.param.Name; });

// Keys match without regard to ASCII case, but the two answers use different names. A list answer
// wants orig_title and ignores OriginalTitle; the film of a film answer does the reverse. Movies
// inside the film answer's Similar lists follow the list answer's keys again, so of
// "orig_title":"o" and "OriginalTitle":"x" the o is kept. Unknown members are skipped with all
// they contain: the total of 9 inside meta does not touch the outer 3. A repeated member replaces
// the earlier one, even a filled list by an empty one. The d written as \x64 keeps it from joining
// the hex escape before it.
INSTANTIATE_TEST_SUITE_P(
    Members, ReadingRulesTest,
    testing::Values(
        ReadingCase{"EveryMovieKey",
                    L,
                    R"({"film":{"id":"1","title":"T","orig_title":"O","year":"2001","duration":"90",
                        "image_path":"i.jpg","url":"u","genres":"g","director":"d","writer":"w",
                        "actors":"a","poster":"p.jpg","description":"x","full_info":"f"}})",
                    "{Film={Id=\"1\",Title=\"T\",OriginalTitle=\"O\",Year=\"2001\",Duration=\"90\","
                    "ImagePath=\"i.jpg\",Url=\"u\",Genres=\"g\",Director=\"d\",Writer=\"w\",Actors=\"a\","
                    "Poster=\"p.jpg\",Description=\"x\",FullInfo=\"f\"}}",
                    {}},
        ReadingCase{"EveryListAnswerKey",
                    L,
                    R"({"films":[],"no_poster_films":[],"genre_films":{},"total":"100","total_pages":10,
                        "current_page":2,"per_page":10,"film":{},
                        "similar":{"by_genre":[],"by_director":[],"by_actors":[]}})",
                    "{Films=[],NoPosterFilms=[],GenreFilms=map(),Total=\"100\",TotalPages=10,CurrentPage=2,"
                    "PerPage=10,Film={},Similar={ByGenre=[],ByDirector=[],ByActors=[]}}",
                    {}},
        ReadingCase{"KeysWithoutRegardToCase",
                    L,
                    R"({"FILMS":[{"Id":"1"},{"ID":"2","Orig_Title":"O"}]})",
                    "{Films=[{Id=\"1\"},{Id=\"2\",OriginalTitle=\"O\"}]}",
                    {}},
        ReadingCase{"FieldNameIsNoKeyInAList",
                    L,
                    R"({"films":[{"OriginalTitle":"O","ImagePath":"i"}]})",
                    "{Films=[{}]}",
                    {}},
        ReadingCase{"KeyWrittenWithEscapes", L, R"({"films":[{"\u0069d":"1"}]})", "{Films=[{Id=\"1\"}]}", {}},
        ReadingCase{"NoFoldingBeyondAscii",
                    L,
                    "{\"T\xC4\xB0TLE\":\"x\",\"films\":[{\"\xC4\xB1\x64\":\"1\"}]}",
                    "{Films=[{}]}",
                    {}},
        ReadingCase{"EveryFilmAnswerKey",
                    F,
                    R"({"Film":{"Id":"1","Title":"T","OriginalTitle":"O","Year":"2001","Description":"x",
                        "Director":"d","Writer":"w","Actors":"a","Duration":"90","Genres":"g","Poster":"p",
                        "Video":{"GroupId":"g1","VideoId":"v1","Qualities":{"720":"HD"},"DefaultQuality":720,
                        "Urls":{"720":"u"}}},
                        "Similar":{"ByGenre":[],"ByDirector":[],"ByActors":[]}})",
                    "{Film={Id=\"1\",Title=\"T\",OriginalTitle=\"O\",Year=\"2001\",Description=\"x\","
                    "Director=\"d\",Writer=\"w\",Actors=\"a\",Duration=\"90\",Genres=\"g\",Poster=\"p\","
                    "Video={GroupId=\"g1\",VideoId=\"v1\",Qualities=map(\"720\"=\"HD\"),DefaultQuality=720,"
                    "Urls=map(\"720\"=\"u\")}},Similar={ByGenre=[],ByDirector=[],ByActors=[]}}",
                    {}},
        ReadingCase{"FilmAnswerByFieldNames",
                    F,
                    R"({"film":{"title":"T","originaltitle":"O","orig_title":"x","image_path":"i"}})",
                    "{Film={Title=\"T\",OriginalTitle=\"O\"}}",
                    {}},
        ReadingCase{"SimilarOfFilmAnswerByMovieKeys",
                    F,
                    R"({"similar":{"bygenre":[{"orig_title":"o","OriginalTitle":"x","Id":"7"}]}})",
                    "{Similar={ByGenre=[{Id=\"7\",OriginalTitle=\"o\"}]}}",
                    {}},
        ReadingCase{"SnakeCaseKeysOfListAnswerIgnoredInFilmAnswer",
                    F,
                    R"({"Film":{"Video":{"group_id":"g","Urls":{}}},"similar":{"by_genre":[{"id":"1"}]}})",
                    "{Film={Video={Urls=map()}},Similar={}}",
                    {}},
        ReadingCase{"DerivedAddressesAreNoMembers",
                    L,
                    R"({"film":{"poster":"p.jpg","FullPosterPath":"https://elsewhere/x.jpg",
                        "fullimagepath":"https://elsewhere/y.jpg"}})",
                    "{Film={Poster=\"p.jpg\"}}",
                    {}},
        ReadingCase{"UnknownMembersSkippedWhole",
                    L,
                    R"({"films":[{"id":"1","cast":[{"id":"x"},[1,2],{"films":[{"id":"y"}]}],"title":"A"}],
                        "$id":"1","$type":"Films","meta":{"films":[{"id":"z"}],"total":"9"},"total":"3"})",
                    "{Films=[{Id=\"1\",Title=\"A\"}],Total=\"3\"}",
                    {}},
        ReadingCase{"LaterDuplicateMemberWins",
                    L,
                    R"({"total":"1","total":"2","films":[{"id":"a"}],"films":[]})",
                    "{Films=[],Total=\"2\"}",
                    {}}),
    [](const auto& info) { return info.param.Name; });

// A value of the wrong kind is dropped and reported, but null, and "" where a record is expected,
// count as absent without an error. In ListEntries both stay in the list as null, while the
// entries 2, true, "x" and the inner array vanish. Their paths are films[4] to films[7], so
// indexes count positions in the input, not in the resulting list. A list field given "" is an
// error, unlike a record field. Dictionaries keep member order and exact keys; a repeated key
// takes the new value at its first place. Literals are split before a b because \xBDb would be
// read as one longer escape.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadingRulesTest,
    testing::Values(
        ReadingCase{"TextsUnchanged",
                    L,
                    R"({"films":[{"id":"  spaced  ","year":"2020-01-02T03:04:05Z","title":""}]})",
                    "{Films=[{Id=\"  spaced  \",Title=\"\",Year=\"2020-01-02T03:04:05Z\"}]}",
                    {}},
        ReadingCase{"EscapesDecoded",
                    L,
                    R"({"films":[{"title":"a\"b\\c\/d\n\t\u00e9\ud83c\udfac"}]})",
                    "{Films=[{Title=\"a\\\"b\\\\c/d\\x0A\\x09\xC3\xA9\xF0\x9F\x8E\xAC\"}]}",
                    {}},
        // Half a surrogate pair is no character: it alone becomes U+FFFD, and the reading goes on.
        ReadingCase{"LoneSurrogateEscapes",
                    L,
                    R"({"films":[{"title":"a\ud800b\udc00c\\ud800"},{"id":"2","title":"\uD83C\uDFAC"}]})",
                    "{Films=[{Title=\"a\xEF\xBF\xBD"
                    "b\xEF\xBF\xBD"
                    "c\\\\ud800\"},{Id=\"2\",Title=\"\xF0\x9F\x8E\xAC\"}]}",
                    {}},
        // Each ill-formed sequence becomes one U+FFFD; errors before and after it are reported once.
        ReadingCase{"BytesThatAreNoUtf8",
                    L,
                    "{\"per_page\":\"x\",\"films\":[{\"title\":\"a\xFF\xFE"
                    "b\xC0\xAF\xED\xA0\x80\"},{\"id\":\"2\"}],\"current_page\":\"y\"}",
                    "{Films=[{Title=\"a\xEF\xBF\xBD\xEF\xBF\xBD"
                    "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"},{Id=\"2\"}]}",
                    {"per_page", "current_page"}},
        ReadingCase{"LoneSurrogateBetweenErrors",
                    L,
                    R"({"per_page":"x","films":[{"title":"\udc01"}],"current_page":"y"})",
                    "{Films=[{Title=\"\xEF\xBF\xBD\"}]}",
                    {"per_page", "current_page"}},
        ReadingCase{"NoUtf8ThenHugeNumberThenLoneSurrogate",
                    L,
                    "{\"per_page\":\"x\",\"films\":[{\"title\":\"\xFF\",\"id\":1e400},"
                    "{\"title\":\"\\ud800\"}],\"current_page\":\"y\"}",
                    "{Films=[{Id=\"1e400\",Title=\"\xEF\xBF\xBD\"},{Title=\"\xEF\xBF\xBD\"}]}",
                    {"per_page", "current_page"}},
        ReadingCase{"HugeNumberThenNoUtf8",
                    L,
                    "{\"per_page\":\"x\",\"total\":1e400,\"films\":[{\"title\":\"\xFF\"}],"
                    "\"current_page\":\"y\"}",
                    "{Films=[{Title=\"\xEF\xBF\xBD\"}],Total=\"1e400\"}",
                    {"per_page", "current_page"}},
        ReadingCase{"NoUtf8ThenEndsEarly",
                    L,
                    "{\"films\":[{\"title\":\"\xFF\"},{\"id\":\"2\",\"title\":\"T",
                    "{Films=[{Title=\"\xEF\xBF\xBD\"},{Id=\"2\"}]}",
                    {"films[1].title"}},
        ReadingCase{"NoUtf8BeforeTheObject", L, "\xFF{\"total\":\"5\"}", "no record", {""}},
        ReadingCase{"NoUtf8AfterTheObject", L, "{\"total\":\"5\"}\xFF", "no record", {""}},
        ReadingCase{"Utf8KeptAsIs",
                    L,
                    "{\"films\":[{\"title\":\"Am\xC3\xA9lie \xE5\x8D\x83\"}]}",
                    "{Films=[{Title=\"Am\xC3\xA9lie \xE5\x8D\x83\"}]}",
                    {}},
        ReadingCase{"NulInsideText",
                    L,
                    R"({"films":[{"title":"a\u0000b","id":"1"}]})",
                    "{Films=[{Id=\"1\",Title=\"a\\x00b\"}]}",
                    {}},
        // Unescaped control characters are not JSON: the reading stops there, keeping what came before.
        ReadingCase{"RawNulByteInText",
                    L,
                    "{\"films\":[{\"id\":\"1\",\"title\":\"a\0b\",\"year\":\"2\"}]}"s,
                    "{Films=[{Id=\"1\"}]}",
                    {"films[0].title"}},
        ReadingCase{"ObjectOrArrayInTextFieldSkipped",
                    L,
                    R"({"films":[{"id":{"v":"1"},"title":["x",{"y":[]}],"year":"2001"}]})",
                    "{Films=[{Year=\"2001\"}]}",
                    {"films[0].id", "films[0].title"}},
        ReadingCase{"ListEntries",
                    L,
                    R"({"films":[null,{"id":"1"},"",{},2,true,"x",[{"id":"y"}],{"id":"3"}]})",
                    "{Films=[null,{Id=\"1\"},null,{},{Id=\"3\"}]}",
                    {"films[4]", "films[5]", "films[6]", "films[7]"}},
        ReadingCase{"ListFieldGivenOtherValues",
                    L,
                    R"({"films":{"id":"1"},"no_poster_films":"none","similar":{"by_genre":5,
                        "by_director":null,"by_actors":""},"total":"after"})",
                    "{Total=\"after\",Similar={}}",
                    {"films", "no_poster_films", "similar.by_genre", "similar.by_actors"}},
        ReadingCase{"GenreFilmsInMemberOrder",
                    L,
                    R"({"genre_films":{"Western":[{"id":"1"}],"Drama":[],"Comedy":null,"Bad":7,"Horror":{},
                        "Animation":[{"id":"2"},3]}})",
                    "{GenreFilms=map(\"Western\"=[{Id=\"1\"}],\"Drama\"=[],\"Comedy\"=null,"
                    "\"Animation\"=[{Id=\"2\"}])}",
                    {"genre_films.Bad", "genre_films.Horror", "genre_films.Animation[1]"}},
        ReadingCase{"GenreKeysExactAndRepeatedKeyKeepsItsPlace",
                    L,
                    R"({"genre_films":{"drama":[],"Drama":[{"id":"1"}],"drama":[{"id":"2"}]}})",
                    "{GenreFilms=map(\"drama\"=[{Id=\"2\"}],\"Drama\"=[{Id=\"1\"}])}",
                    {}},
        ReadingCase{"DictionaryFieldGivenOtherValues",
                    L,
                    R"({"genre_films":[],"films":[{"id":"1"}],"total":"after"})",
                    "{Films=[{Id=\"1\"}],Total=\"after\"}",
                    {"genre_films"}},
        ReadingCase{"GenreFilmsNull", L, R"({"genre_films":null})", "{}", {}},
        ReadingCase{"UrlsInMemberOrder",
                    F,
                    R"({"Film":{"Video":{"Urls":{"1080":"https://s/1080","360":"https://s/360",
                        "720":"https://s/720","480":480,"auto":null,"obj":{},"arr":[]}}}})",
                    "{Film={Video={Urls=map(\"1080\"=\"https://s/1080\",\"360\"=\"https://s/360\","
                    "\"720\"=\"https://s/720\",\"480\"=\"480\",\"auto\"=null)}}}",
                    {"Film.Video.Urls.obj", "Film.Video.Urls.arr"}},
        ReadingCase{"QualitiesFromScalars",
                    F,
                    R"({"Film":{"Video":{"Qualities":{"a":true,"b":1.50}}}})",
                    "{Film={Video={Qualities=map(\"a\"=\"true\",\"b\"=\"1.5\")}}}",
                    {}},
        ReadingCase{"RecordFieldGivenOtherValues",
                    L,
                    R"({"film":"","similar":[{"by_genre":[]}],"total":"after"})",
                    "{Total=\"after\"}",
                    {"similar"}},
        ReadingCase{"FilmRecordGivenOtherValues",
                    F,
                    R"({"Film":{"Video":"none","Title":"T"},"Similar":3})",
                    "{Film={Title=\"T\"}}",
                    {"Film.Video", "Similar"}},
        ReadingCase{"NullRecords", F, R"({"Film":null,"Similar":null})", "{}", {}}),
    [](const auto& info) { return info.param.Name; });

// An error costs the value it arises in and nothing around it. With "total_pages":"many" the field
// stays zero, and so is left out of the line, while the per_page after it is still read; a 3
// between films removes only that entry. Depth alone is no error: a million nested arrays under an
// unknown key are skipped silently, and as a list element they give a single error at films[0].
// When the nested objects are never closed, the error has an empty path, since an unknown member
// adds nothing to it, and the total read earlier is kept.
INSTANTIATE_TEST_SUITE_P(
    ErrorsStayWhereTheyArise, ReadingRulesTest,
    testing::Values(
        ReadingCase{"WordAsTotalPages",
                    L,
                    R"({"films":[{"id":"1"},{"id":"2"}],"total_pages":"many","per_page":10})",
                    "{Films=[{Id=\"1\"},{Id=\"2\"}],PerPage=10}",
                    {"total_pages"}},
        ReadingCase{"NumberAsThirdFilm",
                    L,
                    R"({"films":[{"id":"1"},{"id":"2"},3,{"id":"4"}]})",
                    "{Films=[{Id=\"1\"},{Id=\"2\"},{Id=\"4\"}]}",
                    {"films[2]"}},
        ReadingCase{
            "ErrorsDeepInside",
            L,
            R"({"genre_films":{"Drama":[{"id":"1","title":{}},{"id":"2"}]},"similar":{"by_actors":[7]}})",
            "{GenreFilms=map(\"Drama\"=[{Id=\"1\"},{Id=\"2\"}]),Similar={ByActors=[]}}",
            {"genre_films.Drama[0].title", "similar.by_actors[0]"}},
        ReadingCase{"UnknownMemberMillionDeep",
                    L,
                    "{\"deep\":" + Repeat("[", MillionDeep) + Repeat("]", MillionDeep) +
                        ",\"total\":\"after\"}",
                    "{Total=\"after\"}",
                    {}},
        ReadingCase{"ListElementMillionDeep",
                    L,
                    "{\"films\":[" + Repeat("[", MillionDeep) + Repeat("]", MillionDeep) +
                        ",{\"id\":\"1\"}]}",
                    "{Films=[{Id=\"1\"}]}",
                    {"films[0]"}},
        ReadingCase{"MillionDeepObjectsUnclosed",
                    L,
                    "{\"total\":\"5\",\"deep\":" + Repeat("{\"a\":", MillionDeep),
                    "{Total=\"5\"}",
                    {""}}),
    [](const auto& info) { return info.param.Name; });

// When the text stops inside the object, finished values and records already begun are kept, and
// only the unfinished value is lost: the third film keeps Id 3 but has no Title. The single error
// names the member whose value was being read, or else the innermost known record, so a cut inside
// a key gives genre_films.Drama[1] and a cut between outer members gives an empty path. One
// character decides for numbers: "total_pages":12 at the very end is dropped and reported there,
// but with a space after it the 12 is kept and the error moves to the outer object.
INSTANTIATE_TEST_SUITE_P(
    EndsEarly, ReadingRulesTest,
    testing::Values(
        ReadingCase{"InsideThirdFilm",
                    L,
                    R"({"films":[{"id":"1","title":"One"},{"id":"2","title":"Two"},{"id":"3","title":"Thr)",
                    "{Films=[{Id=\"1\",Title=\"One\"},{Id=\"2\",Title=\"Two\"},{Id=\"3\"}]}",
                    {"films[2].title"}},
        ReadingCase{
            "AfterAMemberName", L, R"({"total":"5","total_pages":)", "{Total=\"5\"}", {"total_pages"}},
        ReadingCase{"InsideAnUnknownMember", L, R"({"total":"5","extra":{"a":[1,2)", "{Total=\"5\"}", {""}},
        ReadingCase{"InsideAGenreList",
                    L,
                    R"({"genre_films":{"Drama":[{"id":"1"},{"id":"2","ti)",
                    "{GenreFilms=map(\"Drama\"=[{Id=\"1\"},{Id=\"2\"}])}",
                    {"genre_films.Drama[1]"}},
        ReadingCase{"InsideUrls",
                    F,
                    R"({"Film":{"Title":"T","Video":{"Urls":{"720":"u7","480":"u)",
                    "{Film={Title=\"T\",Video={Urls=map(\"720\"=\"u7\")}}}",
                    {"Film.Video.Urls.480"}},
        // A number is only whole once the character after it has been seen: 12 may be the start of 123.
        ReadingCase{
            "InsideAnInteger", L, R"({"per_page":"5","total_pages":12)", "{PerPage=5}", {"total_pages"}},
        ReadingCase{"InsideAFilmId",
                    L,
                    R"({"films":[{"id":"7"},{"id":12)",
                    "{Films=[{Id=\"7\"},{}]}",
                    {"films[1].id"}},
        ReadingCase{"InsideAFraction", L, R"({"per_page":5,"total":1.25)", "{PerPage=5}", {"total"}},
        ReadingCase{"InsideANumberBeyondDouble",
                    L,
                    "{\"per_page\":5,\"total\":" + FourHundredDigits,
                    "{PerPage=5}",
                    {"total"}},
        ReadingCase{"InsideANumberInUrls",
                    F,
                    R"({"Film":{"Video":{"Urls":{"720":"u7","480":48)",
                    "{Film={Video={Urls=map(\"720\"=\"u7\")}}}",
                    {"Film.Video.Urls.480"}},
        ReadingCase{
            "InsideANumberInAList", L, R"({"films":[{"id":"7"},3)", "{Films=[{Id=\"7\"}]}", {"films[1]"}},
        ReadingCase{"AfterANumberAndASpace",
                    L,
                    "{\"per_page\":\"5\",\"total_pages\":12 ",
                    "{TotalPages=12,PerPage=5}",
                    {""}},
        ReadingCase{"AfterANumberAndAComma",
                    L,
                    R"({"per_page":"5","total_pages":12,)",
                    "{TotalPages=12,PerPage=5}",
                    {""}},
        ReadingCase{"JustTheOpeningBrace", F, "{", "{}", {""}},
        // Not well-formed inside the object: what was read before the fault is kept.
        ReadingCase{"TrailingComma", L, R"({"total":"5",})", "{Total=\"5\"}", {""}},
        ReadingCase{"SingleQuotes", L, R"({"total":"5",'per_page':1})", "{Total=\"5\"}", {""}}),
    [](const auto& info) { return info.param.Name; });

// Numbers too large for a double are no fault of the JSON, so the field decides. Text fields and
// Urls keep the spelling unchanged, -1E+400 included; integer fields and lists of records report
// an error as for any unfit value; unknown members are skipped silently. The row with errors on
// both sides of 1e400 checks that the reading reports each of them once, and its title, a"1e400,
// checks that digits after an escaped quote still belong to the string. After the object, or as
// the whole answer, such a number gives no record like anything else there.
INSTANTIATE_TEST_SUITE_P(
    HugeNumbers, ReadingRulesTest,
    testing::Values(
        ReadingCase{"BeyondDoubleInTextFields",
                    L,
                    "{\"films\":[{\"id\":" + FourHundredDigits + ",\"title\":1e400,\"year\":-1E+400}]}",
                    "{Films=[{Id=\"" + FourHundredDigits + "\",Title=\"1e400\",Year=\"-1E+400\"}]}",
                    {}},
        ReadingCase{"BeyondDoubleInIntegerField",
                    L,
                    "{\"total_pages\":1e400,\"per_page\":" + FourHundredDigits + ",\"current_page\":3}",
                    "{CurrentPage=3}",
                    {"total_pages", "per_page"}},
        ReadingCase{"BeyondDoubleInAList",
                    L,
                    R"({"films":[1e400,{"id":"1"}],"no_poster_films":[-1e999]})",
                    "{Films=[{Id=\"1\"}],NoPosterFilms=[]}",
                    {"films[0]", "no_poster_films[0]"}},
        ReadingCase{"BeyondDoubleInUnknownMemberAndInUrls",
                    F,
                    R"({"x":[1e400,{"y":2e500}],"Film":{"Video":{"Urls":{"a":9e999}}}})",
                    "{Film={Video={Urls=map(\"a\"=\"9e999\")}}}",
                    {}},
        ReadingCase{"ErrorsBeforeAndAfterReportedOnce",
                    L,
                    R"({"per_page":"x","total":1e400,"current_page":"y","films":[{"title":"a\"1e400"}]})",
                    "{Films=[{Title=\"a\\\"1e400\"}],Total=\"1e400\"}",
                    {"per_page", "current_page"}},
        ReadingCase{"BeyondDoubleAfterTheObject", L, R"({"total":"5"} 1e400)", "no record", {""}},
        ReadingCase{"BeyondDoubleAsTheAnswer", L, "1e400", "no record", {""}}),
    [](const auto& info) { return info.param.Name; });

// The text rule, one value at a time, with a member after it that must still be read.
struct TextCase {
    const char* Name;
    // JSON source pasted unchanged into the answer, so a string value has to bring its own quotes.
    std::string Value;
    std::string Expected; // as RecordText writes the film's Id; "" when Id stays absent
};

// Shows a failing case by its name instead of a dump of its bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.Name;
}

// Separate from ReadingRulesTest because its parameter is a single value, not a whole answer.
class TextRuleTest : public testing::TestWithParam<TextCase> {};

// No case may report an error: null and each scalar in the table are acceptable in a text field.
TEST_P(TextRuleTest, GivesTheText) {
    // The value 1.50, for example, is read as {"films":[{"id":1.50,"title":"after"}]} and must
    // give {Films=[{Id="1.5",Title="after"}]}.
    Reading reading =
        Read(Answer::List, "{\"films\":[{\"id\":" + GetParam().Value + ",\"title\":\"after\"}]}");
    // An empty Expected drops Id from the line. A text that is present but empty is different: its
    // Expected is the two quote characters, giving Id="".
    std::string id = GetParam().Expected.empty() ? "" : "Id=" + GetParam().Expected + ",";
    EXPECT_EQ(reading.Record, "{Films=[{" + id + "Title=\"after\"}]}");
    EXPECT_TRUE(reading.ErrorPaths.empty());
}

// Integers keep all their digits even outside the 64-bit ranges, so 18446744073709551616 is not
// rounded. Numbers with a fraction or exponent that a double can hold are rewritten in short form:
// 1.50 becomes 1.5, 2.0 becomes 2, 1e3 becomes 1000 and 1E-7 becomes 1e-07. The original spelling
// is lost there, unlike for numbers beyond a double. Too small a number, 1e-400, becomes 0, and
// minus zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextRuleTest,
    testing::Values(
        TextCase{"Null", "null", ""}, TextCase{"Empty", "\"\"", "\"\""},
        TextCase{"Integer", "123", "\"123\""}, TextCase{"NegativeInteger", "-45", "\"-45\""},
        TextCase{"Zero", "0", "\"0\""}, TextCase{"MinusZero", "-0", "\"0\""},
        TextCase{"BeyondInt64", "-9223372036854775809", "\"-9223372036854775809\""},
        TextCase{"BeyondUint64", "18446744073709551616", "\"18446744073709551616\""},
        TextCase{"TrailingZeroFraction", "1.50", "\"1.5\""}, TextCase{"IntegralFraction", "2.0", "\"2\""},
        TextCase{"Exponent", "1e3", "\"1000\""}, TextCase{"NegativeFraction", "-0.25", "\"-0.25\""},
        TextCase{"ShortestRoundTrip", "0.1", "\"0.1\""}, TextCase{"SmallExponent", "1E-7", "\"1e-07\""},
        TextCase{"LargeExponent", "1.5e300", "\"1.5e+300\""}, TextCase{"BelowDoubleRange", "1e-400", "\"0\""},
        TextCase{"True", "true", "\"true\""}, TextCase{"False", "false", "\"false\""}),
    [](const auto& info) { return info.param.Name; });

// The integer rule, one value at a time, with a member after it that must still be read.
struct IntegerCase {
    const char* Name;
    // JSON source for total_pages, pasted in unchanged; text values include their quotes.
    std::string Value;
    // Zero where the value is refused, because the field then keeps its initial value.
    std::int32_t Expected;
    // True when exactly one error, at total_pages, must be reported.
    bool Error;
};

// Shows a failing case by its name instead of a dump of its bytes.
void PrintTo(const IntegerCase& c, std::ostream* os) {
    *os << c.Name;
}

// Holds no state; each case supplies one value for total_pages.
class IntegerRuleTest : public testing::TestWithParam<IntegerCase> {};

// RecordText leaves zero integers out, so for a refused value the line shows only that the field
// is zero; the error path is what proves the refusal.
TEST_P(IntegerRuleTest, GivesTheValueOrLeavesZero) {
    const IntegerCase& c = GetParam();
    // The total comes after the tested value, so its presence in the record shows that the reading
    // went on.
    Reading reading = Read(Answer::List, "{\"total_pages\":" + c.Value + ",\"total\":\"after\"}");
    // Although total_pages comes first in the input, it is written after Total, following the
    // record's field order. The value 12 gives {Total="after",TotalPages=12}.
    std::string pages = c.Expected == 0 ? "" : ",TotalPages=" + std::to_string(c.Expected);
    EXPECT_EQ(reading.Record, "{Total=\"after\"" + pages + "}");
    EXPECT_EQ(reading.ErrorPaths,
              c.Error ? std::vector<std::string>{"total_pages"} : std::vector<std::string>{});
}

// A JSON number must be written as an integer and fit 32 bits: 12.0 and 1e2 are refused although
// their values are whole. A string may have white space at its ends, one sign and leading zeros,
// so " 12 " and "+12" both give 12, but the sign must touch the digits and only ASCII digits
// count. Null is an error here, though a text field takes it as absent. The smallest value is
// spelled -2147483647 - 1 because 2147483648, to which the minus would be applied, does not fit a
// 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerRuleTest,
    testing::Values(
        IntegerCase{"Number", "12", 12, false}, IntegerCase{"Negative", "-12", -12, false},
        IntegerCase{"Largest", "2147483647", 2147483647, false},
        IntegerCase{"Smallest", "-2147483648", -2147483647 - 1, false},
        IntegerCase{"Text", "\"12\"", 12, false}, IntegerCase{"TextWithSpaces", "\" 12 \"", 12, false},
        IntegerCase{"TextWithTabsAndLineBreaks", "\"\\t12\\r\\n\"", 12, false},
        IntegerCase{"TextWithPlus", "\"+12\"", 12, false},
        IntegerCase{"TextWithMinus", "\"-12\"", -12, false},
        IntegerCase{"TextWithLeadingZeros", "\"0012\"", 12, false},
        IntegerCase{"TextLargest", "\"2147483647\"", 2147483647, false},
        IntegerCase{"TextSmallest", "\"-2147483648\"", -2147483647 - 1, false},
        IntegerCase{"TwoToThe31", "2147483648", 0, true}, IntegerCase{"BelowRange", "-2147483649", 0, true},
        IntegerCase{"TextTwoToThe31", "\"2147483648\"", 0, true},
        IntegerCase{"TextManyDigits", "\"99999999999999999999999\"", 0, true},
        IntegerCase{"BeyondInt64", "9223372036854775808", 0, true}, IntegerCase{"Fraction", "12.5", 0, true},
        IntegerCase{"IntegralFraction", "12.0", 0, true}, IntegerCase{"Exponent", "1e2", 0, true},
        IntegerCase{"TextFraction", "\"12.5\"", 0, true}, IntegerCase{"EmptyText", "\"\"", 0, true},
        IntegerCase{"SpacesOnly", "\"  \"", 0, true}, IntegerCase{"SignOnly", "\"+\"", 0, true},
        IntegerCase{"TwoSigns", "\"+-1\"", 0, true}, IntegerCase{"SpaceAfterSign", "\"+ 1\"", 0, true},
        IntegerCase{"SpaceInside", "\"1 2\"", 0, true}, IntegerCase{"Hexadecimal", "\"0x10\"", 0, true},
        IntegerCase{"Word", "\"twelve\"", 0, true},
        IntegerCase{"NonAsciiDigits", "\"\xD9\xA1\xD9\xA2\"", 0, true}, IntegerCase{"Null", "null", 0, true},
        IntegerCase{"Boolean", "true", 0, true}, IntegerCase{"Object", "{\"v\":12}", 0, true},
        IntegerCase{"Array", "[12]", 0, true}),
    [](const auto& info) { return info.param.Name; });

// The counterpart to the handler in Read: what happens when an error is seen but not marked as
// handled.
TEST(ReadingSettingsTest, AnUnhandledErrorEndsTheReadingWithNoRecord) {
    int calls = 0;
    JsonReadingSettings settings;
    // Counts the call and leaves Handled untouched.
    settings.Error = [&](JsonErrorContext&) { ++calls; };
    EXPECT_EQ(ReadJson<ApiResponse>(R"({"total_pages":"x","films":[],"per_page":"y"})", settings), nullptr);
    // The input holds a second bad value, per_page, so a count of one shows that the reading
    // stopped at the first.
    EXPECT_EQ(calls, 1);
    // The same settings give a record when no error arises, so an earlier failed reading leaves
    // nothing behind that spoils the next.
    EXPECT_NE(ReadJson<ApiResponse>(R"({"films":[]})", settings), nullptr);
}

// Read checks only that messages are not empty; this pins down that the offending value appears in
// one.
TEST(ReadingSettingsTest, TheErrorMessageNamesTheValue) {
    std::vector<std::string> messages;
    JsonReadingSettings settings;
    settings.Error = [&](JsonErrorContext& context) {
        messages.push_back(context.Message);
        context.Handled = true;
    };
    ReadJson<ApiResponse>(R"({"total_pages":"many"})", settings);
    // Fatal on purpose: the next line reads messages[0], which does not exist if nothing was
    // reported.
    ASSERT_EQ(messages.size(), 1u);
    // The quotes are part of the search, so the value must appear as a quoted string.
    EXPECT_NE(messages[0].find("\"many\""), std::string::npos) << messages[0];
}

} // namespace

} // namespace Pellumar::Tests

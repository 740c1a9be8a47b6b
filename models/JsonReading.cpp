#include "models/JsonReading.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "models/JsonReadingSettings.h"

// The records are filled while nlohmann-json's event parser walks the text, so an answer that breaks
// off still gives what was read before the break, and no document tree is built. The reader keeps one
// frame per record, list or dictionary being filled; values nobody reads are passed over with a depth
// counter, so however deep an ignored member nests, the reader's own state stays a handful of frames.

namespace Pellumar::Models {

void IgnoreJsonErrors(JsonErrorContext& context) {
    context.Handled = true;
}

namespace {

// ---------------------------------------------------------------------------------------------------
// What each record's members are

enum class FieldKind : std::uint8_t {
    Text,
    Integer,
    MovieList,
    TextMap,
    GenreMap,
    MovieRecord,
    SimilarFilmsRecord,
    DetailedMovieRecord,
    VideoInfoRecord,
    SimilarMoviesRecord,
};

struct FieldInfo {
    std::string_view Key;
    FieldKind Kind;
    void* (*Locate)(void* record);
};

struct RecordInfo {
    const FieldInfo* Fields;
    std::size_t Count;
};

template <typename T> struct MemberOf;
template <typename C, typename M> struct MemberOf<M C::*> {
    using Class = C;
    using Type = M;
};

template <typename M> constexpr FieldKind KindOf() {
    if constexpr (std::is_same_v<M, Text>)
        return FieldKind::Text;
    else if constexpr (std::is_same_v<M, std::int32_t>)
        return FieldKind::Integer;
    else if constexpr (std::is_same_v<M, MovieList>)
        return FieldKind::MovieList;
    else if constexpr (std::is_same_v<M, TextMap>)
        return FieldKind::TextMap;
    else if constexpr (std::is_same_v<M, std::optional<OrderedMap<MovieList>>>)
        return FieldKind::GenreMap;
    else if constexpr (std::is_same_v<M, std::shared_ptr<Movie>>)
        return FieldKind::MovieRecord;
    else if constexpr (std::is_same_v<M, std::shared_ptr<SimilarFilms>>)
        return FieldKind::SimilarFilmsRecord;
    else if constexpr (std::is_same_v<M, std::shared_ptr<DetailedMovie>>)
        return FieldKind::DetailedMovieRecord;
    else if constexpr (std::is_same_v<M, std::shared_ptr<VideoInfo>>)
        return FieldKind::VideoInfoRecord;
    else {
        static_assert(std::is_same_v<M, std::shared_ptr<SimilarMovies>>, "a field kind the reader lacks");
        return FieldKind::SimilarMoviesRecord;
    }
}

template <auto Member> void* Locate(void* record) {
    using Class = typename MemberOf<decltype(Member)>::Class;
    return &(static_cast<Class*>(record)->*Member);
}

template <auto Member> constexpr FieldInfo Field(std::string_view key) {
    return {key, KindOf<typename MemberOf<decltype(Member)>::Type>(), &Locate<Member>};
}

constexpr char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// A member matches the field whose key equals its name exactly, else the one whose key equals it
// without regard to ASCII case. No two keys of a record are equal even then, so one pass over the
// fields settles both steps.
template <std::size_t N> constexpr bool KeysDistinctIgnoringCase(const FieldInfo (&fields)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (EqualsIgnoringAsciiCase(fields[i].Key, fields[j].Key))
                return false;
    return true;
}

// Movie, ApiResponse and SimilarFilms carry the web API's own member names; the records of the film
// answer are read by their field names.
constexpr FieldInfo MovieFields[] = {
    Field<&Movie::Id>("id"),
    Field<&Movie::Title>("title"),
    Field<&Movie::OriginalTitle>("orig_title"),
    Field<&Movie::Year>("year"),
    Field<&Movie::Duration>("duration"),
    Field<&Movie::ImagePath>("image_path"),
    Field<&Movie::Url>("url"),
    Field<&Movie::Genres>("genres"),
    Field<&Movie::Director>("director"),
    Field<&Movie::Writer>("writer"),
    Field<&Movie::Actors>("actors"),
    Field<&Movie::Poster>("poster"),
    Field<&Movie::Description>("description"),
    Field<&Movie::FullInfo>("full_info"),
};

constexpr FieldInfo ApiResponseFields[] = {
    Field<&ApiResponse::Films>("films"),
    Field<&ApiResponse::NoPosterFilms>("no_poster_films"),
    Field<&ApiResponse::GenreFilms>("genre_films"),
    Field<&ApiResponse::Total>("total"),
    Field<&ApiResponse::TotalPages>("total_pages"),
    Field<&ApiResponse::CurrentPage>("current_page"),
    Field<&ApiResponse::PerPage>("per_page"),
    Field<&ApiResponse::Film>("film"),
    Field<&ApiResponse::Similar>("similar"),
};

constexpr FieldInfo SimilarFilmsFields[] = {
    Field<&SimilarFilms::ByGenre>("by_genre"),
    Field<&SimilarFilms::ByDirector>("by_director"),
    Field<&SimilarFilms::ByActors>("by_actors"),
};

constexpr FieldInfo DetailedMovieResponseFields[] = {
    Field<&DetailedMovieResponse::Film>("Film"),
    Field<&DetailedMovieResponse::Similar>("Similar"),
};

constexpr FieldInfo DetailedMovieFields[] = {
    Field<&DetailedMovie::Id>("Id"),
    Field<&DetailedMovie::Title>("Title"),
    Field<&DetailedMovie::OriginalTitle>("OriginalTitle"),
    Field<&DetailedMovie::Year>("Year"),
    Field<&DetailedMovie::Description>("Description"),
    Field<&DetailedMovie::Director>("Director"),
    Field<&DetailedMovie::Writer>("Writer"),
    Field<&DetailedMovie::Actors>("Actors"),
    Field<&DetailedMovie::Duration>("Duration"),
    Field<&DetailedMovie::Genres>("Genres"),
    Field<&DetailedMovie::Poster>("Poster"),
    Field<&DetailedMovie::Video>("Video"),
};

constexpr FieldInfo VideoInfoFields[] = {
    Field<&VideoInfo::GroupId>("GroupId"),     Field<&VideoInfo::VideoId>("VideoId"),
    Field<&VideoInfo::Qualities>("Qualities"), Field<&VideoInfo::DefaultQuality>("DefaultQuality"),
    Field<&VideoInfo::Urls>("Urls"),
};

constexpr FieldInfo SimilarMoviesFields[] = {
    Field<&SimilarMovies::ByGenre>("ByGenre"),
    Field<&SimilarMovies::ByDirector>("ByDirector"),
    Field<&SimilarMovies::ByActors>("ByActors"),
};

static_assert(KeysDistinctIgnoringCase(MovieFields) && KeysDistinctIgnoringCase(ApiResponseFields) &&
              KeysDistinctIgnoringCase(SimilarFilmsFields) &&
              KeysDistinctIgnoringCase(DetailedMovieResponseFields) &&
              KeysDistinctIgnoringCase(DetailedMovieFields) && KeysDistinctIgnoringCase(VideoInfoFields) &&
              KeysDistinctIgnoringCase(SimilarMoviesFields));

template <std::size_t N> constexpr RecordInfo Record(const FieldInfo (&fields)[N]) {
    return {fields, N};
}

constexpr RecordInfo MovieInfo = Record(MovieFields);
constexpr RecordInfo ApiResponseInfo = Record(ApiResponseFields);
constexpr RecordInfo SimilarFilmsInfo = Record(SimilarFilmsFields);
constexpr RecordInfo DetailedMovieResponseInfo = Record(DetailedMovieResponseFields);
constexpr RecordInfo DetailedMovieInfo = Record(DetailedMovieFields);
constexpr RecordInfo VideoInfoInfo = Record(VideoInfoFields);
constexpr RecordInfo SimilarMoviesInfo = Record(SimilarMoviesFields);

// previous: the field of the record's previous member, or nullptr. Answers name the members in the
// same order as the table, so the field after it is tried first, by exact match; as no two keys are
// equal even without regard to case, a field that matches exactly is the only one that matches.
const FieldInfo* FindField(const RecordInfo& record, std::string_view name, const FieldInfo* previous) {
    const FieldInfo* next = previous == nullptr ? record.Fields : previous + 1;
    if (next < record.Fields + record.Count && next->Key == name)
        return next;
    for (std::size_t i = 0; i < record.Count; ++i) {
        const FieldInfo& field = record.Fields[i];
        if (field.Key.size() == name.size() && EqualsIgnoringAsciiCase(field.Key, name))
            return &field;
    }
    return nullptr;
}

bool IsRecordKind(FieldKind kind) {
    return kind >= FieldKind::MovieRecord;
}

template <typename T> void* MakeRecordIn(void* field) {
    auto& slot = *static_cast<std::shared_ptr<T>*>(field);
    slot = std::make_shared<T>();
    return slot.get();
}

// Puts a new record of the field's class into the field and returns it with its member table.
std::pair<void*, const RecordInfo*> MakeRecord(FieldKind kind, void* field) {
    switch (kind) {
    case FieldKind::MovieRecord:
        return {MakeRecordIn<Movie>(field), &MovieInfo};
    case FieldKind::SimilarFilmsRecord:
        return {MakeRecordIn<SimilarFilms>(field), &SimilarFilmsInfo};
    case FieldKind::DetailedMovieRecord:
        return {MakeRecordIn<DetailedMovie>(field), &DetailedMovieInfo};
    case FieldKind::VideoInfoRecord:
        return {MakeRecordIn<VideoInfo>(field), &VideoInfoInfo};
    case FieldKind::SimilarMoviesRecord:
        return {MakeRecordIn<SimilarMovies>(field), &SimilarMoviesInfo};
    default:
        return {nullptr, nullptr};
    }
}

void ResetRecord(FieldKind kind, void* field) {
    switch (kind) {
    case FieldKind::MovieRecord:
        static_cast<std::shared_ptr<Movie>*>(field)->reset();
        break;
    case FieldKind::SimilarFilmsRecord:
        static_cast<std::shared_ptr<SimilarFilms>*>(field)->reset();
        break;
    case FieldKind::DetailedMovieRecord:
        static_cast<std::shared_ptr<DetailedMovie>*>(field)->reset();
        break;
    case FieldKind::VideoInfoRecord:
        static_cast<std::shared_ptr<VideoInfo>*>(field)->reset();
        break;
    case FieldKind::SimilarMoviesRecord:
        static_cast<std::shared_ptr<SimilarMovies>*>(field)->reset();
        break;
    default:
        break;
    }
}

const char* KindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::Text:
        return "a text";
    case FieldKind::Integer:
        return "a 32-bit integer";
    case FieldKind::MovieList:
        return "a list of films";
    case FieldKind::TextMap:
    case FieldKind::GenreMap:
        return "a dictionary";
    default:
        return "a record";
    }
}

// ---------------------------------------------------------------------------------------------------
// Numbers and texts

// One scalar JSON value as the parser hands it over.
struct Scalar {
    enum class Type { Null, Boolean, Integer, Unsigned, Float, String } Kind;
    bool Boolean = false;
    std::int64_t Integer = 0;
    std::uint64_t Unsigned = 0;
    double Float = 0;
    // The string's text, or the token of a floating-point number as it stood in the answer.
    const std::string* Token = nullptr;
};

template <typename N> std::string DecimalText(N value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A number token without a fraction or an exponent: an integer too large for 64 bits, which the
// parser can only hand over as a double. Its digits are exact; the double is not.
bool IsIntegralToken(const std::string& token) {
    std::size_t start = !token.empty() && token[0] == '-' ? 1 : 0;
    if (start == token.size())
        return false;
    for (std::size_t i = start; i < token.size(); ++i)
        if (token[i] < '0' || token[i] > '9')
            return false;
    return true;
}

// Shortest text that reads back as the same double, with "." and no grouping whatever the locale:
// 1.50 gives "1.5", 2.0 gives "2", 1e3 gives "1000", 1e21 gives "1e+21".
std::string FloatText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

Text ScalarText(const Scalar& value) {
    switch (value.Kind) {
    case Scalar::Type::Null:
        return std::nullopt;
    case Scalar::Type::Boolean:
        return std::string(value.Boolean ? "true" : "false");
    case Scalar::Type::Integer:
        return DecimalText(value.Integer);
    case Scalar::Type::Unsigned:
        return DecimalText(value.Unsigned);
    case Scalar::Type::Float:
        if (IsIntegralToken(*value.Token))
            return *value.Token;
        return FloatText(value.Float);
    case Scalar::Type::String:
        // A copy leaves the parser its buffer; moving would make it grow a new one for every string.
        return *value.Token;
    }
    return std::nullopt;
}

bool IsIntegerSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Plain integer form: white space around, an optional sign, decimal digits only, in 32-bit range.
std::optional<std::int32_t> ParsePlainInteger(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsIntegerSpace(text[begin]))
        ++begin;
    while (end > begin && IsIntegerSpace(text[end - 1]))
        --end;
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    if (begin == end)
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (std::size_t i = begin; i < end; ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return std::nullopt;
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ScalarInteger(const Scalar& value) {
    constexpr std::int64_t Min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t Max = std::numeric_limits<std::int32_t>::max();
    switch (value.Kind) {
    case Scalar::Type::Integer:
        if (value.Integer >= Min && value.Integer <= Max)
            return static_cast<std::int32_t>(value.Integer);
        return std::nullopt;
    case Scalar::Type::Unsigned:
        if (value.Unsigned <= static_cast<std::uint64_t>(Max))
            return static_cast<std::int32_t>(value.Unsigned);
        return std::nullopt;
    case Scalar::Type::String:
        return ParsePlainInteger(*value.Token);
    default:
        return std::nullopt;
    }
}

std::string Describe(const Scalar& value) {
    switch (value.Kind) {
    case Scalar::Type::Null:
        return "null";
    case Scalar::Type::Boolean:
        return value.Boolean ? "true" : "false";
    case Scalar::Type::Integer:
        return "the number " + DecimalText(value.Integer);
    case Scalar::Type::Unsigned:
        return "the number " + DecimalText(value.Unsigned);
    case Scalar::Type::Float:
        return "the number " + *value.Token;
    case Scalar::Type::String: {
        constexpr std::size_t Shown = 40;
        const std::string& text = *value.Token;
        return "the string \"" + text.substr(0, Shown) + (text.size() > Shown ? "...\"" : "\"");
    }
    }
    return {};
}

// ---------------------------------------------------------------------------------------------------
// Numbers beyond the range of a double

// The length of the JSON number token at the start of text (the parser's own grammar), 0 for none.
std::size_t JsonNumberLength(std::string_view text) {
    auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    if (!digit(i))
        return 0;
    if (text[i] == '0') {
        ++i;
    } else {
        while (digit(i))
            ++i;
    }
    if (i < text.size() && text[i] == '.' && digit(i + 1)) {
        ++i;
        while (digit(i))
            ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (digit(j)) {
            while (digit(j))
                ++j;
            i = j;
        }
    }
    return i;
}

// Whether a number token is too large in magnitude for a double (rather than too small).
bool OverflowsDouble(std::string_view token) {
    double ignored;
    auto result = std::from_chars(token.data(), token.data() + token.size(), ignored);
    if (result.ec != std::errc::result_out_of_range)
        return false;
    // Out of range one way or the other; the decimal exponent of the leading digit tells which.
    auto digit = [&](std::size_t i) { return i < token.size() && token[i] >= '0' && token[i] <= '9'; };
    std::size_t i = token[0] == '-' ? 1 : 0;
    while (digit(i) && token[i] == '0')
        ++i;
    std::int64_t magnitude = -1;
    while (digit(i)) {
        ++magnitude;
        ++i;
    }
    if (magnitude < 0 && i < token.size() && token[i] == '.') {
        for (++i; digit(i) && token[i] == '0'; ++i)
            --magnitude;
    }
    while (i < token.size() && token[i] != 'e' && token[i] != 'E')
        ++i;
    if (i < token.size()) {
        ++i;
        bool negative = false;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            negative = token[i++] == '-';
        std::int64_t exponent = 0;
        for (; digit(i); ++i)
            exponent = std::min<std::int64_t>(exponent * 10 + (token[i] - '0'), 1'000'000'000);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0;
}

// nlohmann-json ends the whole reading at a number beyond the range of a double, though such a number
// is well-formed JSON and concerns one member only. Writing each such number as a JSON string of its
// own token keeps every outcome of the reading rules (a text field gets the token, every other kind
// finds the value does not convert, exactly as for the number) and lets the parser go on.
std::string QuoteOverflowingNumbers(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 64);
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') {
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, text.size());
            quoted.append(text.substr(i, end - i));
            i = end;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t length = std::max<std::size_t>(JsonNumberLength(text.substr(i)), 1);
            std::string_view token = text.substr(i, length);
            // A number that runs to the end of the text may have been cut off; it stays as it is, so
            // the reading meets it again and leaves the member at its default.
            if (i + length < text.size() && OverflowsDouble(token)) {
                quoted += '"';
                quoted.append(token);
                quoted += '"';
            } else {
                quoted.append(token);
            }
            i += length;
        } else {
            quoted += c;
            ++i;
        }
    }
    return quoted;
}

// ---------------------------------------------------------------------------------------------------
// Bytes that are no UTF-8

// The length of the well-formed UTF-8 sequence at the start of text (Unicode, table 3-7), or, when
// there is none, of its maximal ill-formed subpart: the bytes that one replacement character stands for.
std::size_t Utf8SequenceLength(std::string_view text, bool& wellFormed) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    wellFormed = true;
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing past U+10FFFF
    } else {
        wellFormed = false;
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char min = i == 1 ? low : 0x80, max = i == 1 ? high : 0xBF;
        if (i >= text.size() || byte(i) < min || byte(i) > max) {
            wellFormed = false;
            return i;
        }
    }
    return length;
}

// The parser stops at the first byte that is no UTF-8, so one stray byte in one film's text would lose
// the rest of the answer. Text made from the body's bytes has each ill-formed sequence replaced by
// U+FFFD instead, the film keeping its text and the reading going on. Nothing when the text is UTF-8.
std::optional<std::string> ReplaceInvalidUtf8(std::string_view text) {
    std::optional<std::string> repaired;
    std::size_t copied = 0; // text before this is in repaired already
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        bool wellFormed;
        std::size_t length = Utf8SequenceLength(text.substr(i), wellFormed);
        if (!wellFormed) {
            if (!repaired) {
                repaired.emplace();
                repaired->reserve(text.size() + 16);
            }
            repaired->append(text.substr(copied, i - copied));
            repaired->append("\xEF\xBF\xBD");
            copied = i + length;
        }
        i += length;
    }
    if (repaired)
        repaired->append(text.substr(copied));
    return repaired;
}

// The parser also stops at a \u escape of half a surrogate pair with no other half, which JSON's grammar
// allows but no text can hold. Such an escape becomes the escape of U+FFFD, of the same length, so that
// only that character is lost. Nothing when there is none.
std::optional<std::string> ReplaceLoneSurrogateEscapes(std::string_view text) {
    auto codeUnitAt = [&text](std::size_t at) -> int { // of "\uXXXX" at `at`, or -1
        if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
            return -1;
        }
        int value = 0;
        for (std::size_t i = at + 2; i < at + 6; ++i) {
            char c = text[i];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0) {
                return -1;
            }
            value = value * 16 + digit;
        }
        return value;
    };
    std::optional<std::string> repaired;
    for (std::size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i)) {
        int unit = codeUnitAt(i);
        if (unit < 0) {
            i += 2; // another escape, or one the parser rejects by itself
            continue;
        }
        bool high = unit >= 0xD800 && unit <= 0xDBFF;
        bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high) {
            int next = codeUnitAt(i + 6);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                i += 12;
                continue;
            }
        }
        if (high || low) {
            if (!repaired) {
                repaired.emplace(text);
            }
            repaired->replace(i, 6, "\\ufffd");
        }
        i += 6;
    }
    return repaired;
}

// ---------------------------------------------------------------------------------------------------
// The reader

enum class Outcome { Record, NoRecord, NumberOverflow, BadText };

// Both repairs in one, for a text the parser stopped in: nothing when neither finds anything to mend.
std::optional<std::string> MendText(std::string_view text) {
    std::optional<std::string> repaired = ReplaceInvalidUtf8(text);
    std::optional<std::string> paired = ReplaceLoneSurrogateEscapes(repaired ? *repaired : text);
    return paired ? std::move(paired) : std::move(repaired);
}

constexpr int NumberOverflowError = 406;

class RecordReader {
public:
    RecordReader(const RecordInfo& rootInfo, std::shared_ptr<void> root, const JsonReadingSettings& settings,
                 std::size_t errorsAlreadyReported)
        : _rootInfo(rootInfo), _root(std::move(root)), _settings(settings),
          _errorsToPassOver(errorsAlreadyReported) {}

    // quotedOverflows: the text's overflowing numbers are quoted already; mended: its bytes that are no
    // UTF-8 and its lone surrogate escapes are replaced already.
    Outcome Read(std::string_view text, bool quotedOverflows, bool mended) {
        _text = text;
        _quotedOverflows = quotedOverflows;
        _mended = mended;
        const char* begin = text.data();
        bool parsed =
            nlohmann::json::sax_parse(begin, begin + text.size(), this, nlohmann::json::input_format_t::json,
                                      /*strict=*/true, /*ignore_comments=*/false);
        if (parsed && _outcome == Outcome::Record) {
            // The parser takes a NUL byte for the end of the text. A raw NUL is no part of well-formed
            // JSON, so if the text holds one, the parse stopped there with something after the object.
            if (std::memchr(text.data(), '\0', text.size()) != nullptr) {
                Report("Unexpected text after the end of the top-level object", /*whole=*/true);
                _outcome = Outcome::NoRecord;
            }
        }
        if (_unhandled)
            return Outcome::NoRecord;
        return _outcome;
    }

    const std::shared_ptr<void>& Root() const { return _root; }
    // After Outcome::BadText: the text with its faults replaced.
    std::string TakeMendedText() { return std::move(_mendedText); }
    std::size_t ErrorsReported() const { return _errorsReported; }

    // --- parser events ------------------------------------------------------------------------------

    bool null() { return TakeWaitingNumber() && OnScalar(Scalar{Scalar::Type::Null}); }

    bool boolean(bool value) {
        Scalar scalar{Scalar::Type::Boolean};
        scalar.Boolean = value;
        return TakeWaitingNumber() && OnScalar(scalar);
    }

    bool number_integer(std::int64_t value) {
        Scalar scalar{Scalar::Type::Integer};
        scalar.Integer = value;
        return TakeWaitingNumber() && OnNumber(scalar, nullptr);
    }

    bool number_unsigned(std::uint64_t value) {
        Scalar scalar{Scalar::Type::Unsigned};
        scalar.Unsigned = value;
        return TakeWaitingNumber() && OnNumber(scalar, nullptr);
    }

    bool number_float(double value, const std::string& token) {
        Scalar scalar{Scalar::Type::Float};
        scalar.Float = value;
        return TakeWaitingNumber() && OnNumber(scalar, &token);
    }

    bool string(std::string& value) {
        Scalar scalar{Scalar::Type::String};
        scalar.Token = &value;
        return TakeWaitingNumber() && OnScalar(scalar);
    }

    bool binary(nlohmann::json::binary_t&) { return true; }

    bool start_object(std::size_t) {
        if (!TakeWaitingNumber())
            return false;
        if (_skipDepth > 0) {
            ++_skipDepth;
            return true;
        }
        if (_frames.empty()) {
            _frames.push_back(Frame{FrameKind::Record, _root.get(), &_rootInfo});
            _started = true;
            return true;
        }
        Frame& frame = _frames.back();
        switch (frame.Kind) {
        case FrameKind::Record: {
            const FieldInfo* field = frame.Pending;
            if (field == nullptr)
                return Skip();
            void* slot = field->Locate(frame.Target);
            if (IsRecordKind(field->Kind)) {
                auto [record, info] = MakeRecord(field->Kind, slot);
                _frames.push_back(Frame{FrameKind::Record, record, info});
                return true;
            }
            if (field->Kind == FieldKind::TextMap) {
                auto& map = *static_cast<TextMap*>(slot);
                map.emplace();
                _frames.push_back(Frame{FrameKind::TextMap, &*map});
                return true;
            }
            if (field->Kind == FieldKind::GenreMap) {
                auto& map = *static_cast<std::optional<OrderedMap<MovieList>>*>(slot);
                map.emplace();
                _frames.push_back(Frame{FrameKind::GenreMap, &*map});
                return true;
            }
            return Mismatch(std::string("Cannot read a JSON object as ") + KindName(field->Kind));
        }
        case FrameKind::List: {
            auto& list = *static_cast<std::vector<std::shared_ptr<Movie>>*>(frame.Target);
            auto& movie = list.emplace_back(std::make_shared<Movie>());
            _frames.push_back(Frame{FrameKind::Record, movie.get(), &MovieInfo});
            return true;
        }
        case FrameKind::TextMap:
            return Mismatch("Cannot read a JSON object as a text");
        case FrameKind::GenreMap:
            return Mismatch("Cannot read a JSON object as a list of films");
        }
        return true;
    }

    bool key(std::string& name) {
        if (!TakeWaitingNumber())
            return false;
        if (_skipDepth > 0)
            return true;
        Frame& frame = _frames.back();
        if (frame.Kind == FrameKind::Record) {
            frame.Pending = FindField(*frame.Info, name, frame.Previous);
            if (frame.Pending != nullptr)
                frame.Previous = frame.Pending;
        } else
            frame.PendingKey = std::move(name);
        return true;
    }

    bool end_object() { return TakeWaitingNumber() && EndContainer(); }

    bool start_array(std::size_t) {
        if (!TakeWaitingNumber())
            return false;
        if (_skipDepth > 0) {
            ++_skipDepth;
            return true;
        }
        if (_frames.empty())
            return NotAnObject();
        Frame& frame = _frames.back();
        switch (frame.Kind) {
        case FrameKind::Record: {
            const FieldInfo* field = frame.Pending;
            if (field == nullptr)
                return Skip();
            if (field->Kind == FieldKind::MovieList) {
                auto& list = *static_cast<MovieList*>(field->Locate(frame.Target));
                list.emplace();
                _frames.push_back(Frame{FrameKind::List, &*list});
                return true;
            }
            return Mismatch(std::string("Cannot read a JSON array as ") + KindName(field->Kind));
        }
        case FrameKind::List:
            return Mismatch("Cannot read a JSON array as a film");
        case FrameKind::TextMap:
            return Mismatch("Cannot read a JSON array as a text");
        case FrameKind::GenreMap: {
            auto& map = *static_cast<OrderedMap<MovieList>*>(frame.Target);
            map.Set(frame.PendingKey, MovieList(std::in_place));
            // The entry stays where it is until this array ends: nothing else is added to the map meanwhile.
            _frames.push_back(Frame{FrameKind::List, &**map.Find(frame.PendingKey)});
            return true;
        }
        }
        return true;
    }

    bool end_array() { return TakeWaitingNumber() && EndContainer(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        if (_numberWaiting) {
            // The text ended with the number's last digit: nothing shows that the number was whole.
            _numberWaiting = false;
            bool cutOff = error.id != NumberOverflowError && !_text.empty() && _text.back() >= '0' &&
                          _text.back() <= '9';
            if (!cutOff && !OnScalar(_waitingNumber))
                return false;
        }
        if (error.id == NumberOverflowError && !_quotedOverflows) {
            _outcome = Outcome::NumberOverflow;
            return false;
        }
        // Before the top-level object opened, or after it closed, the answer is not one object with
        // only white space around it. Inside it, the text broke off or went wrong: what was read stays.
        bool inside = _started && !_frames.empty();
        // The parser also stops at a byte that is no UTF-8 and at half a surrogate pair. Both are rare,
        // so the text is searched for them only here, and read again once they are replaced. Outside
        // the object there is no record either way.
        if (inside && !_mended) {
            if (std::optional<std::string> mended = MendText(_text)) {
                _mendedText = std::move(*mended);
                _outcome = Outcome::BadText;
                return false;
            }
        }
        Report(error.what(), !inside);
        if (!inside)
            _outcome = Outcome::NoRecord;
        return false;
    }

private:
    enum class FrameKind : std::uint8_t { Record, List, TextMap, GenreMap };

    struct Frame {
        FrameKind Kind;
        // The record, the std::vector of films, or the OrderedMap being filled.
        void* Target;
        const RecordInfo* Info = nullptr;
        // Records: the field of the member being read; nullptr when no field matches its name.
        const FieldInfo* Pending = nullptr;
        // Records: the field of the last member that matched one.
        const FieldInfo* Previous = nullptr;
        // Dictionaries: the key of the entry being read.
        std::string PendingKey = {};
        // Lists: the position of the element being read in the answer's array.
        std::size_t Index = 0;
    };

    // The parser hands a number over once it has read the character after it, or the end of the text;
    // only the next event tells the two apart. So a number waits for that event before it is taken.
    bool OnNumber(const Scalar& value, const std::string* token) {
        if (_skipDepth > 0)
            return true;
        if (_frames.empty())
            return NotAnObject();
        _waitingNumber = value;
        if (token != nullptr) {
            _waitingToken = *token; // the parser reuses its buffer for the next token
            _waitingNumber.Token = &_waitingToken;
        }
        _numberWaiting = true;
        return true;
    }

    bool TakeWaitingNumber() {
        if (!_numberWaiting)
            return true;
        _numberWaiting = false;
        return OnScalar(_waitingNumber);
    }

    bool OnScalar(const Scalar& value) {
        if (_skipDepth > 0)
            return true;
        if (_frames.empty())
            return NotAnObject();
        Frame& frame = _frames.back();
        bool goOn = true;
        switch (frame.Kind) {
        case FrameKind::Record:
            if (frame.Pending != nullptr)
                goOn = ScalarIntoField(*frame.Pending, frame.Pending->Locate(frame.Target), value);
            break;
        case FrameKind::List: {
            auto& list = *static_cast<std::vector<std::shared_ptr<Movie>>*>(frame.Target);
            if (value.Kind == Scalar::Type::Null ||
                (value.Kind == Scalar::Type::String && value.Token->empty()))
                list.emplace_back();
            else
                goOn = Report("Cannot read " + Describe(value) + " as a film");
            break;
        }
        case FrameKind::TextMap:
            static_cast<OrderedMap<Text>*>(frame.Target)->Set(std::move(frame.PendingKey), ScalarText(value));
            break;
        case FrameKind::GenreMap:
            if (value.Kind == Scalar::Type::Null)
                static_cast<OrderedMap<MovieList>*>(frame.Target)
                    ->Set(std::move(frame.PendingKey), std::nullopt);
            else
                goOn = Report("Cannot read " + Describe(value) + " as a list of films");
            break;
        }
        ValueDone();
        return goOn;
    }

    bool ScalarIntoField(const FieldInfo& field, void* slot, const Scalar& value) {
        switch (field.Kind) {
        case FieldKind::Text: {
            Text& text = *static_cast<Text*>(slot);
            if (value.Kind == Scalar::Type::String && !text)
                text.emplace(*value.Token); // the usual case, without a temporary
            else
                text = ScalarText(value);
            return true;
        }
        case FieldKind::Integer:
            if (auto number = ScalarInteger(value)) {
                *static_cast<std::int32_t*>(slot) = *number;
                return true;
            }
            break;
        case FieldKind::MovieList:
            if (value.Kind == Scalar::Type::Null) {
                static_cast<MovieList*>(slot)->reset();
                return true;
            }
            break;
        case FieldKind::TextMap:
            if (value.Kind == Scalar::Type::Null) {
                static_cast<TextMap*>(slot)->reset();
                return true;
            }
            break;
        case FieldKind::GenreMap:
            if (value.Kind == Scalar::Type::Null) {
                static_cast<std::optional<OrderedMap<MovieList>>*>(slot)->reset();
                return true;
            }
            break;
        default: // records: null and the empty text stand for no record
            if (value.Kind == Scalar::Type::Null ||
                (value.Kind == Scalar::Type::String && value.Token->empty())) {
                ResetRecord(field.Kind, slot);
                return true;
            }
            break;
        }
        return Report("Cannot read " + Describe(value) + " as " + KindName(field.Kind));
    }

    bool EndContainer() {
        if (_skipDepth > 0) {
            if (--_skipDepth == 0)
                ValueDone();
            return true;
        }
        _frames.pop_back();
        ValueDone();
        return true;
    }

    // The value of the innermost open member, element or entry is complete.
    void ValueDone() {
        if (_frames.empty())
            return;
        Frame& frame = _frames.back();
        switch (frame.Kind) {
        case FrameKind::Record:
            frame.Pending = nullptr;
            break;
        case FrameKind::List:
            ++frame.Index;
            break;
        case FrameKind::TextMap:
        case FrameKind::GenreMap:
            frame.PendingKey.clear();
            break;
        }
    }

    bool Skip() {
        _skipDepth = 1;
        return true;
    }

    // A container where the field wants something else: the field keeps what it had, and the
    // container is passed over whole.
    bool Mismatch(std::string message) {
        if (!Report(std::move(message)))
            return false;
        return Skip();
    }

    bool NotAnObject() {
        Report("The answer is not a JSON object", /*whole=*/true);
        _outcome = Outcome::NoRecord;
        return false;
    }

    // Tells the handler; false when it left the error unhandled, which ends the reading.
    bool Report(std::string message, bool whole = false) {
        ++_errorsReported;
        // A second reading of the same text after its overflowing numbers were quoted meets the same
        // errors before the first such number again; the handler has seen those already.
        if (_errorsToPassOver > 0) {
            --_errorsToPassOver;
            return true;
        }
        JsonErrorContext context;
        context.Message = std::move(message);
        if (!whole)
            context.Path = Path();
        if (_settings.Error)
            _settings.Error(context);
        if (!context.Handled)
            _unhandled = true;
        return context.Handled;
    }

    std::string Path() const {
        std::string path;
        for (const Frame& frame : _frames) {
            switch (frame.Kind) {
            case FrameKind::Record:
                if (frame.Pending == nullptr)
                    return path;
                if (!path.empty())
                    path += '.';
                path += frame.Pending->Key;
                break;
            case FrameKind::List:
                path += '[' + std::to_string(frame.Index) + ']';
                break;
            case FrameKind::TextMap:
            case FrameKind::GenreMap:
                path += '.';
                path += frame.PendingKey;
                break;
            }
        }
        return path;
    }

    const RecordInfo& _rootInfo;
    std::shared_ptr<void> _root;
    const JsonReadingSettings& _settings;
    std::string_view _text;
    std::vector<Frame> _frames;
    Scalar _waitingNumber{Scalar::Type::Null};
    std::string _waitingToken;
    bool _numberWaiting = false;
    std::size_t _skipDepth = 0;
    bool _started = false;
    bool _quotedOverflows = false;
    bool _mended = false;
    std::string _mendedText;
    bool _unhandled = false;
    Outcome _outcome = Outcome::Record;
    std::size_t _errorsReported = 0;
    std::size_t _errorsToPassOver = 0;
};

template <typename T>
std::shared_ptr<T> ReadRecord(const RecordInfo& info, std::string_view text,
                              const JsonReadingSettings& settings) {
    try {
        // Most answers are read once. A text the parser cannot go on with is mended and read again from
        // the start; the handler has seen the errors before the fault already, and the mended text has
        // the same ones there, so the new reading passes over that many.
        std::string mended;
        bool quoted = false, repaired = false;
        std::size_t reported = 0;
        for (;;) {
            RecordReader reader(info, std::make_shared<T>(), settings, reported);
            switch (reader.Read(text, quoted, repaired)) {
            case Outcome::Record:
                return std::static_pointer_cast<T>(reader.Root());
            case Outcome::NoRecord:
                return nullptr;
            case Outcome::NumberOverflow:
                mended = QuoteOverflowingNumbers(text);
                quoted = true;
                break;
            case Outcome::BadText:
                mended = reader.TakeMendedText();
                repaired = true;
                break;
            }
            text = mended;
            reported = reader.ErrorsReported();
        }
    } catch (const std::exception&) {
        // Reading never fails to its caller; what cannot be read is no record.
        return nullptr;
    }
}

} // namespace

template <>
std::shared_ptr<ApiResponse> ReadJson<ApiResponse>(std::string_view text,
                                                   const JsonReadingSettings& settings) {
    return ReadRecord<ApiResponse>(ApiResponseInfo, text, settings);
}

template <>
std::shared_ptr<DetailedMovieResponse> ReadJson<DetailedMovieResponse>(std::string_view text,
                                                                       const JsonReadingSettings& settings) {
    return ReadRecord<DetailedMovieResponse>(DetailedMovieResponseInfo, text, settings);
}

template <> std::shared_ptr<ApiResponse> ReadJson<ApiResponse>(std::string_view text) {
    JsonReadingSettings settings{.Error = IgnoreJsonErrors};
    return ReadJson<ApiResponse>(text, settings);
}

template <> std::shared_ptr<DetailedMovieResponse> ReadJson<DetailedMovieResponse>(std::string_view text) {
    JsonReadingSettings settings{.Error = IgnoreJsonErrors};
    return ReadJson<DetailedMovieResponse>(text, settings);
}

} // namespace Pellumar::Models

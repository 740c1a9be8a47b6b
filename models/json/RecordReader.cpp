#include "models/json/RecordReader.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "models/json/Scalars.h"
#include "models/json/TextRepairs.h"

// The reader keeps one frame per record, list or dictionary being filled; values nobody reads are passed
// over with a depth counter, so however deep an ignored member nests, the reader's own state stays a
// handful of frames.

namespace Pellumar::Models::Json {

namespace {

constexpr int NumberOverflowError = 406;

// Final, so that the parser's calls through its template parameter need no virtual dispatch.
class RecordReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    RecordReader(const RecordInfo& rootInfo, void* root, const JsonReadingSettings& settings,
                 const PassState& state)
        : _rootInfo(rootInfo), _root(root), _settings(settings), _quotedOverflows(state.OverflowsQuoted),
          _mended(state.Mended), _errorsToPassOver(state.ErrorsAlreadyReported) {}

    Outcome Read(std::string_view text) {
        _text = text;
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

    std::string TakeMendedText() { return std::move(_mendedText); }
    std::size_t ErrorsReported() const { return _errorsReported; }

    // --- parser events ------------------------------------------------------------------------------

    bool null() override { return TakeWaitingNumber() && OnScalar(Scalar{Scalar::Type::Null}); }

    bool boolean(bool value) override {
        Scalar scalar{Scalar::Type::Boolean};
        scalar.Boolean = value;
        return TakeWaitingNumber() && OnScalar(scalar);
    }

    bool number_integer(number_integer_t value) override {
        Scalar scalar{Scalar::Type::Integer};
        scalar.Integer = value;
        return TakeWaitingNumber() && OnNumber(scalar, nullptr);
    }

    bool number_unsigned(number_unsigned_t value) override {
        Scalar scalar{Scalar::Type::Unsigned};
        scalar.Unsigned = value;
        return TakeWaitingNumber() && OnNumber(scalar, nullptr);
    }

    bool number_float(number_float_t value, const string_t& token) override {
        Scalar scalar{Scalar::Type::Float};
        scalar.Float = value;
        return TakeWaitingNumber() && OnNumber(scalar, &token);
    }

    bool string(string_t& value) override {
        Scalar scalar{Scalar::Type::String};
        scalar.Token = &value;
        return TakeWaitingNumber() && OnScalar(scalar);
    }

    bool binary(binary_t&) override { return true; }

    bool start_object(std::size_t) override {
        if (!TakeWaitingNumber())
            return false;
        if (DeepenPassOver())
            return true;
        if (_frames.empty()) {
            _frames.push_back(Frame{FrameKind::Record, _root, &_rootInfo});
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
            _frames.push_back(Frame{FrameKind::Record, movie.get(), &RecordTable<Movie>::Info});
            return true;
        }
        case FrameKind::TextMap:
            return Mismatch("Cannot read a JSON object as a text");
        case FrameKind::GenreMap:
            return Mismatch("Cannot read a JSON object as a list of films");
        }
        return true;
    }

    bool key(string_t& name) override {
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

    bool end_object() override { return TakeWaitingNumber() && EndContainer(); }

    bool start_array(std::size_t) override {
        if (!TakeWaitingNumber())
            return false;
        if (DeepenPassOver())
            return true;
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

    bool end_array() override { return TakeWaitingNumber() && EndContainer(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) override {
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

    // A container that opens inside a value being passed over only makes the pass one level deeper.
    bool DeepenPassOver() {
        if (_skipDepth == 0)
            return false;
        ++_skipDepth;
        return true;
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
    void* _root;
    const JsonReadingSettings& _settings;
    std::string_view _text;
    std::vector<Frame> _frames;
    Scalar _waitingNumber{Scalar::Type::Null};
    std::string _waitingToken;
    bool _numberWaiting = false;
    std::size_t _skipDepth = 0;
    bool _started = false;
    bool _quotedOverflows;
    bool _mended;
    std::string _mendedText;
    bool _unhandled = false;
    Outcome _outcome = Outcome::Record;
    std::size_t _errorsReported = 0;
    std::size_t _errorsToPassOver;
};

} // namespace

PassResult ReadPass(const RecordInfo& info, void* root, std::string_view text,
                    const JsonReadingSettings& settings, const PassState& state) {
    RecordReader reader(info, root, settings, state);
    Outcome outcome = reader.Read(text);
    return {outcome, reader.ErrorsReported(),
            outcome == Outcome::BadText ? reader.TakeMendedText() : std::string()};
}

} // namespace Pellumar::Models::Json

#!/usr/bin/env python3
"""Writes the variant seeds of both fuzz targets from the two sample answers beside this script
(fuzz_read_json/list.json and fuzz_read_json/film.json, a cut-down front list and film answer of the
sample site). Run it again after changing either answer; the variants are committed with them."""

import json
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
READ = HERE / "fuzz_read_json"
FILM = HERE / "fuzz_film_answer"

LIST = (READ / "list.json").read_bytes()
FILM_ANSWER = (READ / "film.json").read_bytes()
BASE = "https://localhost:47443/"


def write(folder, name, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    (folder / name).write_bytes(data)


def cut_inside(text, marker, occurrence, extra):
    at = -1
    for _ in range(occurrence):
        at = text.index(marker, at + 1)
    return text[: at + extra]


def film_with_urls(urls_json):
    return ('{"Film":{"Id":"7","Title":"T","Poster":"posters/7.jpg","Video":{"GroupId":"4","VideoId":"97",'
            '"Qualities":{"720":"720p"},"DefaultQuality":720,"Urls":' + urls_json + '}},"Similar":{}}')


def url(query, path="pellumar.php"):
    return BASE + path + query


# --- fuzz_read_json -----------------------------------------------------------------------------------

read = {
    "list_cut_in_third_film.json": cut_inside(LIST, b'{"id"', 3, 40),
    "list_cut_in_text.json": cut_inside(LIST, b'"description":"', 1, 25),
    "film_cut_in_urls.json": cut_inside(FILM_ANSWER, b'"Urls":{', 1, 30),
    "list_spliced_into_film.json": LIST[: len(LIST) // 2] + FILM_ANSWER[len(FILM_ANSWER) // 2 :],
    "list_then_film.json": LIST + b"\n" + FILM_ANSWER,
    "list_then_comment.json": LIST + b"<!-- served in 3 ms -->",
    "list_then_line_breaks.json": LIST + b"\r\n\r\n",
    "html_error_page.json": "<!DOCTYPE html><html><body><h1>500</h1><p>{oops}</p></body></html>",
    "white_space.json": " \t\r\n ",
    "null.json": "null",
    "array.json": '[{"films":[]}]',
    "string.json": '"films"',
    "number.json": "42",
    "empty_object.json": "{}",
    "deep_arrays_in_films.json": '{"films":' + "[" * 3000 + "]" * 3000 + ',"total":"1"}',
    "deep_arrays_skipped.json": '{"unknown":' + "[" * 3000 + "]" * 3000 + ',"films":[{"id":"1"}]}',
    "deep_objects_skipped.json": '{"x":' + '{"a":' * 1000 + "1" + "}" * 1000 + ',"films":[{"id":"1"}]}',
    "deep_unclosed.json": '{"films":[{"id":"1"}],"x":' + "[" * 4000,
    "numbers.json": (
        '{"total":123456789012345678901234567890,"total_pages":1e400,"current_page":-2147483649,'
        '"per_page":"  +12 ","films":[{"id":1.50,"title":true,"year":-0,"duration":1e3,"poster":1e-400,'
        '"actors":-123456789012345678901234567890.5e-2},{"id":18446744073709551616}],'
        '"film":{"id":2147483648}}'
    ),
    "integers_as_text.json": '{"total_pages":" 12 ","current_page":"+7","per_page":"12.5","films":[]}',
    "nul_bytes.json": b'{"films":[{"id":"1","title":"a\x00b"}]}\x00{"films":[]}',
    "nul_escape.json": '{"films":[{"id":"1","title":"a\\u0000b"}]}',
    "invalid_utf8.json": b'{"films":[{"id":"1","title":"\xff\xfe"},{"id":"2","title":"ok"}]}',
    "invalid_utf8_overlong.json": b'{"films":[{"id":"1","title":"\xc0\xaf"}],"total":"\xed\xa0\x80"}',
    "invalid_utf8_at_end.json": b'{"films":[{"id":"1","title":"caf\xc3',
    "surrogates.json": '{"films":[{"id":"1","title":"\\ud83c\\udfac","writer":"\\ud800","actors":"\\udfac"}]}',
    "wrong_kinds.json": (
        '{"films":{"id":"1"},"no_poster_films":[null,"",3,true,[],{"id":"2"}],"genre_films":[],'
        '"total":{"a":1},"total_pages":[1],"film":"","similar":[{"by_genre":[]}]}'
    ),
    "genres_wrong_kinds.json": (
        '{"genre_films":{"Drama":[{"id":"1"}],"Comedy":null,"Odd":{"id":"2"},"Num":5,"Drama":[{"id":"3"}]}}'
    ),
    "keys_in_other_case.json": (
        '{"FILMS":[{"ID":"1","Id":"2","OriginalTitle":"x","FullPosterPath":"y","Poster":"p"}],'
        '"Film":{"TITLE":"z"},"Similar":{"BY_GENRE":[{"id":"3"}]}}'
    ),
    "film_keys_in_other_case.json": (
        '{"film":{"originaltitle":"o","orig_title":"no","VIDEO":{"urls":{"720":"' + url("?group_id=1&video_id=2")
        + '"},"defaultquality":"720"}},"similar":{"bygenre":[{"id":"1"}]}}'
    ),
    "duplicate_keys.json": '{"films":[{"id":"1"}],"films":[{"id":"2"},{"id":"2"}],"total":"1","total":null}',
    "reference_marks.json": '{"$id":"1","$type":"X","films":[{"$ref":"1"},{"$values":[1],"id":"2"}]}',
    "comments_and_quotes.json": "{/* c */\"films\":[{'id':'1', title:\"x\"}]}",
    "escapes.json": '{"films":[{"id":"\\"\\\\\\/\\b\\f\\n\\r\\t","title":"\\u00e9\\u20AC"}]}',
}
for name, data in read.items():
    write(READ, name, data)

# --- fuzz_film_answer ---------------------------------------------------------------------------------

film = {
    "film.json": FILM_ANSWER,
    "warning_before.json": b"<br />\n<b>Warning</b>: Undefined index in film.php on line 12<br />\n" + FILM_ANSWER,
    "html_after.json": FILM_ANSWER + b"\n<!-- generated -->\n</body></html>",
    "brace_after.json": FILM_ANSWER + b"\n<script>var x = {};</script>",
    "list_answer.json": LIST,
    "empty.json": "",
    "null.json": "null",
    "array.json": "[]",
    "brace_before_open.json": "} {",
    "open_only.json": '{"Film":{"Id":"1"',
    "empty_object.json": "{}",
    "no_video.json": '{"Film":{"Id":"1","Title":"No video"}}',
    "urls_empty.json": film_with_urls("{}"),
    "urls_missing.json": film_with_urls("null").replace(',"Urls":null', ""),
    "urls_null.json": film_with_urls("null"),
    "url_null.json": film_with_urls('{"720":null}'),
    "url_number.json": film_with_urls('{"720":12345}'),
    "url_object.json": film_with_urls('{"720":{"a":1},"480":"' + url("?group_id=1&video_id=2") + '"}'),
    "urls_other_first.json": film_with_urls(
        '{"480":"' + url("?group_id=4&video_id=97&quality=480") + '","720":"'
        + url("?group_id=4&video_id=97&quality=720") + '"}'),
    "script_twice.json": film_with_urls('{"720":"' + BASE + 'pellumar.php/pellumar.php?group_id=1&video_id=2"}'),
    "script_cased.json": film_with_urls('{"720":"' + BASE + 'PELLUMAR.php?group_id=1&video_id=2"}'),
    "script_glued.json": film_with_urls('{"720":"' + BASE + 'pellumar.phpellumar.phpx?group_id=1&video_id=2"}'),
    "no_query.json": film_with_urls('{"720":"' + url("") + '"}'),
    "empty_group.json": film_with_urls('{"720":"' + url("?group_id=&video_id=2") + '"}'),
    "group_twice.json": film_with_urls('{"720":"' + url("?group_id=1&group_id=3&video_id=2") + '"}'),
    "two_equals.json": film_with_urls('{"720":"' + url("?group_id=1=2&video_id=2") + '"}'),
    "no_equals.json": film_with_urls('{"720":"' + url("?group_id&video_id=2&&") + '"}'),
    "escaped_values.json": film_with_urls('{"720":"' + url("?group_id=a%2Fb+c&video_id=%26x%3Dy%25") + '"}'),
    "bad_escapes.json": film_with_urls('{"720":"' + url("?group_id=%zz%4&video_id=%") + '"}'),
    "two_question_marks.json": film_with_urls('{"720":"' + url("??group_id=1&video_id=2") + '"}'),
    "escaped_key.json": film_with_urls('{"720":"' + url("?group%5Fid=1&video_id=2") + '"}'),
    "fragment.json": film_with_urls('{"720":"' + url("?group_id=1&video_id=2#t=10") + '"}'),
    "relative.json": film_with_urls('{"720":"pellumar.php?group_id=1&video_id=2"}'),
    "not_an_address.json": film_with_urls('{"720":"https://exa mple.org/?group_id=1&video_id=2"}'),
    "non_ascii.json": film_with_urls('{"720":"https://bücher.example/pellumar.php?group_id=é&video_id=2"}'),
    "ipv6.json": film_with_urls('{"720":"https://[::1]:8443/pellumar.php?group_id=1&video_id=2"}'),
    "invalid_utf8_address.json": film_with_urls('{"720":"' + url("?group_id=\xff&video_id=2") + '"}').encode(
        "latin-1"),
    "nul_in_address.json": film_with_urls('{"720":"' + url("?group_id=1\\u0000&video_id=2") + '"}'),
    "empty_quality.json": film_with_urls('{"":"' + url("?group_id=1&video_id=2") + '"}'),
    "quality_needs_escaping.json": film_with_urls('{"7&2=0":"' + url("?group_id=1&video_id=2") + '"}'),
    "other_scheme.json": film_with_urls('{"720":"file:///etc/passwd?group_id=1&video_id=2"}'),
}
for name, data in film.items():
    write(FILM, name, data)

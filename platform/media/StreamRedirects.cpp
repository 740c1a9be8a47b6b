#include "platform/media/StreamRedirects.h"

#include <dlfcn.h>
#include <glib-object.h>

#include <cstring>
#include <mutex>

namespace platform::media {
namespace {

// GStreamer's HTTP source (souphttpsrc) lets libsoup follow redirects by itself, to any scheme. The two
// libraries are loaded at run time and their headers are not part of the build, so the guard reaches them
// through GObject signals and, for libsoup 3, through the few public calls below, looked up in the copy
// of the library that GStreamer has already loaded.
struct Soup3 {
    GType (*MessageType)() = nullptr;
    guint (*Status)(gpointer message) = nullptr;
    GUri* (*Uri)(gpointer message) = nullptr;
    gpointer (*ResponseHeaders)(gpointer message) = nullptr;
    const char* (*HeaderValue)(gpointer headers, const char* name) = nullptr;
    void (*RemoveHeader)(gpointer headers, const char* name) = nullptr;
};

Soup3 Soup;

template <typename Function> bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Whether the Location of a redirect answer, taken as libsoup takes it, leads to an https:// address.
bool LeadsToHttps(GUri* from, const char* location) {
    constexpr auto flags = static_cast<GUriFlags>(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED_PATH |
                                                  G_URI_FLAGS_ENCODED_QUERY | G_URI_FLAGS_ENCODED_FRAGMENT |
                                                  G_URI_FLAGS_SCHEME_NORMALIZE);
    if (from == nullptr) {
        return false;
    }
    GUri* target = g_uri_parse_relative(from, location, flags, nullptr);
    if (target == nullptr) {
        return false;
    }
    const char* scheme = g_uri_get_scheme(target);
    const bool https = scheme != nullptr && g_ascii_strcasecmp(scheme, "https") == 0;
    g_uri_unref(target);
    return https;
}

// Runs on libsoup's thread as each answer's headers arrive, before libsoup decides to follow a redirect:
// it follows one only while the answer carries a Location, so a refused redirect loses that header and
// ends as the 3xx answer it is, before any request goes to the refused address.
gboolean OnGotHeaders(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count < 1 || !G_VALUE_HOLDS_OBJECT(&values[0])) {
        return TRUE;
    }
    gpointer message = g_value_get_object(&values[0]);
    const guint status = Soup.Status(message);
    if (status < 300 || status > 399) {
        return TRUE;
    }
    gpointer headers = Soup.ResponseHeaders(message);
    const char* location = headers != nullptr ? Soup.HeaderValue(headers, "Location") : nullptr;
    if (location != nullptr && !LeadsToHttps(Soup.Uri(message), location)) {
        Soup.RemoveHeader(headers, "Location");
    }
    return TRUE;
}

bool HookLibsoup3() {
    // RTLD_NOLOAD: only the copy already in the process; loading another libsoup would clash with it.
    void* library = dlopen("libsoup-3.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) {
        return false;
    }
    const bool found = Find(library, "soup_message_get_type", Soup.MessageType) &&
                       Find(library, "soup_message_get_status", Soup.Status) &&
                       Find(library, "soup_message_get_uri", Soup.Uri) &&
                       Find(library, "soup_message_get_response_headers", Soup.ResponseHeaders) &&
                       Find(library, "soup_message_headers_get_one", Soup.HeaderValue) &&
                       Find(library, "soup_message_headers_remove", Soup.RemoveHeader);
    // The library stays loaded for GStreamer anyway; the handle is kept with it.
    if (!found) {
        return false;
    }
    // Signals exist once the class does; no message may have been made yet. The class stays.
    g_type_class_ref(Soup.MessageType());
    const guint signal = g_signal_lookup("got-headers", Soup.MessageType());
    if (signal == 0) {
        return false;
    }
    g_signal_add_emission_hook(signal, 0, OnGotHeaders, nullptr, nullptr);
    return true;
}

bool IsSoupSource(GObject* element) {
    return std::strcmp(G_OBJECT_TYPE_NAME(element), "GstSoupHTTPSrc") == 0;
}

// Runs whenever an element joins a GStreamer bin, before it starts; the HTTP source is made only when
// a stream opens, once libsoup is loaded.
gboolean OnElementAdded(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count < 2 || !G_VALUE_HOLDS_OBJECT(&values[1])) {
        return TRUE;
    }
    auto* element = static_cast<GObject*>(g_value_get_object(&values[1]));
    if (element == nullptr || !IsSoupSource(element)) {
        return TRUE;
    }
    static std::once_flag once;
    static bool guarded = false;
    std::call_once(once, [] { guarded = HookLibsoup3(); });
    if (!guarded) {
        g_object_set(element, "automatic-redirect", FALSE, nullptr);
    }
    return TRUE;
}

} // namespace

void GuardStreamRedirects() {
    static std::once_flag once;
    std::call_once(once, [] {
        const GType bin = g_type_from_name("GstBin");
        const guint signal = bin != 0 ? g_signal_lookup("element-added", bin) : 0;
        if (signal != 0) {
            g_signal_add_emission_hook(signal, 0, OnElementAdded, nullptr, nullptr);
        }
    });
}

} // namespace platform::media

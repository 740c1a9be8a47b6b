#pragma once
// The sample site's pages: the web API, the streaming proxy and the pictures.

#include <filesystem>

#include <httplib.h>

#include "Catalogue.h"

namespace Pellumar::SampleSite {

struct Site {
    Catalogue Films;
    // posters/, images/ and videos/ live here; nothing outside it is ever served.
    std::filesystem::path DataDir;
};

// Registers every page of the site on the server. The site must outlive the server.
void InstallRoutes(httplib::Server& server, const Site& site);

} // namespace Pellumar::SampleSite

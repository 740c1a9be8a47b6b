#pragma once
// The certificate authority of the bundled sample site, generated when the site's certificates are
// made. Builds for the sample site trust it in addition to the system's authorities.

#include <string_view>

namespace Pellumar::SampleSite {

// The authority's certificate, PEM encoded.
std::string_view SampleSiteAuthorityPem();

} // namespace Pellumar::SampleSite

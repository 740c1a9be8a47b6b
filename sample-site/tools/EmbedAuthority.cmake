# Writes the C++ source that carries the sample site's authority certificate in the program, so that
# nothing has to be found at run time.
#   cmake -DPEM=<ca.pem> -DOUT=<SampleSiteAuthority.cpp> -P EmbedAuthority.cmake
file(READ "${PEM}" pem)
if(NOT pem MATCHES "-----BEGIN CERTIFICATE-----")
  message(FATAL_ERROR "${PEM} holds no PEM certificate")
endif()
file(WRITE "${OUT}.tmp"
"// Generated from ${PEM} by EmbedAuthority.cmake; do not edit.
#include \"sample-site/SampleSiteAuthority.h\"

namespace Pellumar::SampleSite {

std::string_view SampleSiteAuthorityPem() {
    static constexpr char pem[] = R\"PEM(${pem})PEM\";
    return {pem, sizeof pem - 1};
}

} // namespace Pellumar::SampleSite
")
file(RENAME "${OUT}.tmp" "${OUT}")

// The program's entry.
#include "app/App.h"

#include "BuildConfig.h"
#include "platform/xaml/Application.h"

#if PELLUMAR_TRUST_SAMPLE_CA
#include "platform/trust/TrustedAuthorities.h"
#include "sample-site/SampleSiteAuthority.h"
#endif

#include <QGuiApplication>

#include <malloc.h>

#include <string>

namespace Pellumar {

class Program {
public:
    Program() = delete;

    // Hands the process to the platform, which reads the command line itself; argc and argv are passed on
    // because the Qt application underneath needs them.
    static void Main(int& argc, char** argv) {
        platform::xaml::Application::Start(argc, argv,
                                           [](platform::xaml::ApplicationInitializationCallbackParams&) {
                                               // The platform keeps the application as the current one until
                                               // the process ends.
                                               platform::xaml::Application::Create<App>();
                                           });
    }
};

} // namespace Pellumar

int main(int argc, char** argv) {
    // Every media thread would otherwise get an allocator arena of its own, and freed memory stays in
    // them: resident memory grew by tens of MB per film visited while little of it was in use.
    mallopt(M_ARENA_MAX, 2);
#if PELLUMAR_TRUST_SAMPLE_CA
    // A build for the bundled sample site trusts that site's own authority, next to the system's ones; the
    // certificates are still checked, host name included.
    platform::trust::AddTrustedAuthority(std::string(Pellumar::SampleSite::SampleSiteAuthorityPem()));
#endif
    // Lets the desktop match the window to its entry (org.pellumar.Pellumar.desktop) and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pellumar.Pellumar"));
    Pellumar::Program::Main(argc, argv);
    return 0;
}

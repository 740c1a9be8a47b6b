#pragma once
// What a markup compiler would generate for MovieDetailPage.xaml, kept by hand beside the page: the
// markup's address and the numbers of its connected elements (the x:ConnectionId values of the markup,
// which must match). MovieDetailPage.g.cpp holds the generated members of MovieDetailPage:
// InitializeComponent, Connect and GetBindingConnector. They keep the markup-connection contract of a XAML
// page (a load guarded by _contentLoaded, a Connect call per connected element, no binding connector)
// although nothing in this program calls GetBindingConnector or InitializeComponent after construction.

#include <string_view>

namespace Pellumar {

struct MovieDetailPageMarkup {
    static constexpr std::string_view Address = "ms-appx:///MovieDetailPage.xaml";
    static constexpr std::string_view File = "MovieDetailPage.xaml";

    enum Connection : int {
        VideoPlayer = 1,
        QualityComboBox = 2,
        PosterImage = 3,
        TitleText = 4,
        OriginalTitleText = 5,
        YearText = 6,
        DescriptionText = 7,
        DirectorText = 8,
        WriterText = 9,
        ActorsText = 10,
        GenresText = 11,
        DurationText = 12,
    };
};

} // namespace Pellumar

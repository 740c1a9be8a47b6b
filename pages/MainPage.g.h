#pragma once
// What a markup compiler would generate for MainPage.xaml, kept by hand beside the page: the markup's
// address and the numbers of its connected elements (the x:ConnectionId values of the markup, which must
// match). MainPage.g.cpp holds the generated members of MainPage: InitializeComponent, Connect and
// GetBindingConnector. They keep the markup-connection contract of a XAML page (a load guarded by
// _contentLoaded, a Connect call per connected element, no binding connector) although nothing in this
// program calls GetBindingConnector or InitializeComponent after construction.

#include <string_view>

namespace Pellumar {

struct MainPageMarkup {
    static constexpr std::string_view Address = "ms-appx:///MainPage.xaml";
    static constexpr std::string_view File = "MainPage.xaml";

    enum Connection : int {
        LogoImage = 1,
        SearchGrid = 2,
        MoviesGrid = 3,
        LoadingIndicator = 4,
        MovieCard = 5,      // the root of each card of the grid's item template
        MovieCardImage = 6, // the picture of each card
        SearchBox = 7,
        SearchButton = 8,
    };
};

} // namespace Pellumar

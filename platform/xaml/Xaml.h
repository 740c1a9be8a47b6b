// The XAML layer: an element model, pages, a frame and markup loading over Qt Widgets.
//
// How a page is written
// ---------------------
//   class MainPage : public platform::xaml::Page,
//                    public platform::xaml::IComponentConnector,
//                    public platform::xaml::IComponentConnector2 { ... };
//
// * The frame makes pages through the application's IXamlMetadataProvider (platform/xaml/Metadata.h; the
//   ready-made XamlType::ForElement<MainPage> of platform/xaml/XamlType.h makes them with std::make_shared),
//   so a page is always held by std::shared_ptr.
// * The constructor loads the markup:
//       Application::LoadComponent(this, platform::uri::Uri("ms-appx:///MainPage.xaml"),
//                                  ComponentResourceLocation::Application);
//   The markup file pages/MainPage.xaml is built in as the Qt resource ":/ms-appx/MainPage.xaml" (a .qrc with
//   <qresource prefix="/ms-appx"><file alias="MainPage.xaml">MainPage.xaml</file></qresource>). Its root is
//   <Page x:Class="Pellumar.MainPage" xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
//   xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml">; the one element inside becomes the page's
//   Content. Pictures are addressed the same way ("ms-appx:///Assets/Logo.png"); the one mapping of such an
//   address to its resource is platform/xaml/ApplicationResource.h.
// * Before LoadComponent returns, Connect(id, target) is called once for each element with x:ConnectionId,
//   in document order. target is a std::any holding std::shared_ptr<DependencyObject>; convert it with
//   As<Image>(target), which throws platform::InvalidCastException for an element of another kind, or test
//   it with TryAs<Image>(target) (empty on another kind). Elements inside an item template (GridView's
//   ItemTemplate) are connected each time the grid makes a card, long after the load.
// * Events: element->Tapped.Add(handler) returns an EventToken, element->Tapped.Remove(token) removes it;
//   AddRevoker gives an EventRevoker that removes the subscription when it goes. Handlers take
//   (const std::any& sender, Args& e); sender holds std::shared_ptr<DependencyObject> of the element that
//   raised the event. Handlers on elements of the page's own tree may capture `this`: the tree goes with the
//   page, and an element's widget is quiet while it is destroyed. A subscription on a longer-lived object
//   (SystemNavigationManager::GetForCurrentView().BackRequested) must be removed by the page when it leaves
//   or is destroyed. A coroutine handler (platform::async::FireAndForget) takes
//   `auto self = shared_from_this();` (cast to the page with std::static_pointer_cast) before its first
//   co_await.
// * Objects ("object" parameters: navigation parameter, DataContext, clicked item, dialog content) are
//   std::any; a kind test is std::any_cast<std::string>(&e.Parameter()) or
//   std::any_cast<std::shared_ptr<Record>>(&dataContext). An absent text travels as
//   std::optional<std::string>{} or an empty any; ToText() reads either.
// * Properties are a getter and a setter of the same name: LogoImage->Visibility(Visibility::Collapsed).
//   Inside a page (itself an element) the enum needs its namespace: platform::xaml::Visibility::Visible.
// * Binding: "{Binding Member}" in template markup reads Member of the element's DataContext through the
//   application's provider (GetXamlType(typeid(std::shared_ptr<Record>))->GetMember("Member")), again
//   whenever the DataContext changes.
// * Theme colours: markup names them rather than copying them, Foreground="{ThemeResource SecondaryText}";
//   the names are those of platform/xaml/Theme.h (Theme::FindColor), and an unknown name fails the load with
//   its file, line and column.
// * Extending: an element kind registers itself with the loader from its own .cpp
//   (platform/xaml/markup/ElementRegistry.h: ElementRegistration) and derives from Control or
//   FrameworkElement, passing its widget to the base. The loader's other pieces sit beside it in
//   platform/xaml/markup/: the parsed tree (XamlNode.h), the parser (XamlParser.h), attribute conversions
//   (AttributeValue.h), the building of one load (LoadContext.h) and what LoadComponent calls
//   (MarkupLoader.h).
#pragma once

#include "platform/xaml/Application.h"
#include "platform/xaml/BitmapImage.h"
#include "platform/xaml/Border.h"
#include "platform/xaml/Button.h"
#include "platform/xaml/ComponentConnector.h"
#include "platform/xaml/ContentDialog.h"
#include "platform/xaml/Control.h"
#include "platform/xaml/DataTemplate.h"
#include "platform/xaml/DependencyObject.h"
#include "platform/xaml/Event.h"
#include "platform/xaml/Frame.h"
#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/Grid.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/Metadata.h"
#include "platform/xaml/Navigation.h"
#include "platform/xaml/Object.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/ProgressRing.h"
#include "platform/xaml/RoutedEventArgs.h"
#include "platform/xaml/ScrollViewer.h"
#include "platform/xaml/StackPanel.h"
#include "platform/xaml/SystemNavigationManager.h"
#include "platform/xaml/TextBlock.h"
#include "platform/xaml/TextBox.h"
#include "platform/xaml/Theme.h"
#include "platform/xaml/Types.h"
#include "platform/xaml/UIElement.h"
#include "platform/xaml/Window.h"
#include "platform/xaml/XamlType.h"
#include "platform/xaml/markup/AttributeValue.h"
#include "platform/xaml/markup/ElementRegistry.h"
#include "platform/xaml/markup/LoadContext.h"
#include "platform/xaml/markup/MarkupLoader.h"
#include "platform/xaml/markup/XamlNode.h"
#include "platform/xaml/markup/XamlParser.h"

// The yardstick of the start-up figures: a bare Qt 6 program with Pellumar's window size.
//   bare_grid                an empty main window
//   bare_grid --icons DIR    a list view in icon mode with 60 items, their icons decoded from the
//                            pictures in DIR (in turn) before the window is shown
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QMainWindow>
#include <QPixmap>
#include <QStandardItemModel>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("bare_grid");
    QMainWindow window;
    window.resize(1280, 820);

    if (argc == 3 && std::strcmp(argv[1], "--icons") == 0) {
        QDir folder(QString::fromLocal8Bit(argv[2]));
        QStringList files = folder.entryList({"*.jpg", "*.png"}, QDir::Files, QDir::Name);
        if (files.isEmpty()) {
            std::fprintf(stderr, "bare_grid: no pictures in %s\n", argv[2]);
            return 2;
        }
        auto* model = new QStandardItemModel(&window);
        for (int i = 0; i < 60; ++i) {
            QImage picture(folder.filePath(files[i % files.size()]));
            auto* item = new QStandardItem(QIcon(QPixmap::fromImage(picture)), QString("Film %1").arg(i + 1));
            model->appendRow(item);
        }
        auto* view = new QListView;
        view->setViewMode(QListView::IconMode);
        view->setIconSize(QSize(180, 270));
        view->setGridSize(QSize(200, 322));
        view->setResizeMode(QListView::Adjust);
        view->setUniformItemSizes(true);
        view->setModel(model);
        window.setCentralWidget(view);
    }
    window.show();
    return QApplication::exec();
}

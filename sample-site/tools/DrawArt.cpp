// pellumar-sample-art: draws the sample site's posters and card images from its catalogue.
//
//   pellumar-sample-art <catalogue.json> <data-dir>
//
// Each film gets a 300x450 poster and a 480x270 card image at the paths its record names, under
// data-dir. The pictures are generated rather than kept in the repository: a colour field drawn from
// the film's id, a few shapes, and the title in DejaVu Sans.

#include <cstdio>
#include <fstream>
#include <string>

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <nlohmann/json.hpp>

namespace {

struct Art {
    std::string Id;
    QString Title;
    QString OriginalTitle;
    QString Year;
    QString Director;
};

// Stable per film, so a rebuild draws the same pictures.
unsigned Seed(const std::string& id) {
    unsigned hash = 2166136261u;
    // Reading each byte as unsigned char gives an accented id the same hash whether or not plain
    // char is signed. The multiplication wraps modulo 2^32.
    for (unsigned char c : id)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// Every colour, size and position comes from the seed, so equal seeds draw equal fields. The area
// must be at least 3 pixels wide, or a remainder below divides by zero.
void PaintField(QPainter& painter, const QRect& area, unsigned seed) {
    // A seed of 725 gives hue 5 here and 45 at the far corner; the remainder there brings 350 + 40
    // back to 30.
    const int hue = static_cast<int>(seed % 360);
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, QColor::fromHsv(hue, 150, 210));
    gradient.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 70));
    painter.fillRect(area, gradient);

    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        // Each circle reads the seed from 5 bits further up, which lets one number vary all five.
        const unsigned s = seed >> (i * 5);
        QColor colour = QColor::fromHsv((hue + 180 + i * 25) % 360, 120, 240);
        colour.setAlpha(40 + static_cast<int>(s % 40));
        painter.setBrush(colour);
        // The radius is 50 to 149 on a 300 pixel wide poster and 80 to 239 on a 480 pixel card.
        const int radius = area.width() / 6 + static_cast<int>(s % static_cast<unsigned>(area.width() / 3));
        const int x = area.left() + static_cast<int>((s * 7) % static_cast<unsigned>(area.width()));
        const int y = area.top() + static_cast<int>((s * 13) % static_cast<unsigned>(area.height()));
        painter.drawEllipse(QPoint(x, y), radius, radius);
    }
}

// The largest font size, from start down, at which the text fits the box when wrapped.
QFont FittedFont(const QString& text, const QRect& box, int start, bool bold) {
    QFont font("DejaVu Sans");
    font.setBold(bold);
    // A start of 44 tries 44, 42 and so on down to 12. The width is tested too, because word wrap
    // cannot break a single long word.
    for (int size = start; size > 10; size -= 2) {
        font.setPixelSize(size);
        const QRect needed = QFontMetrics(font).boundingRect(box, Qt::TextWordWrap | Qt::AlignLeft, text);
        if (needed.height() <= box.height() && needed.width() <= box.width())
            return font;
    }
    // Taken without measuring, so a text too long for every tried size still gets a font.
    font.setPixelSize(10);
    return font;
}

void DrawText(QPainter& painter, const QRect& box, const QString& text, const QFont& font, int flags) {
    painter.setFont(font);
    // The half transparent shadow has to come first, so that the white text covers it and stays
    // readable on a light field.
    painter.setPen(QColor(0, 0, 0, 120));
    painter.drawText(box.translated(2, 2), flags | Qt::TextWordWrap, text);
    painter.setPen(Qt::white);
    painter.drawText(box, flags | Qt::TextWordWrap, text);
}

QImage Poster(const Art& art) {
    QImage image(300, 450, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A new QImage holds uninitialised pixels, so the field has to cover the whole image before
    // any text is drawn.
    PaintField(painter, image.rect(), Seed(art.Id));

    // The boxes leave 22 pixels on both sides (22 + 256 + 22 = 300). This one ends at y 260, above
    // the original title's at 270.
    const QRect titleBox(22, 40, 256, 220);
    DrawText(painter, titleBox, art.Title, FittedFont(art.Title, titleBox, 44, true),
             Qt::AlignLeft | Qt::AlignTop);
    if (art.OriginalTitle != art.Title) {
        const QRect originalBox(22, 270, 256, 70);
        QFont font = FittedFont(art.OriginalTitle, originalBox, 22, false);
        font.setItalic(true);
        DrawText(painter, originalBox, art.OriginalTitle, font, Qt::AlignLeft | Qt::AlignTop);
    }
    QFont small("DejaVu Sans");
    small.setPixelSize(16);
    DrawText(painter, QRect(22, 360, 256, 60), art.Director + "\n" + art.Year, small,
             Qt::AlignLeft | Qt::AlignBottom);
    return image;
}

QImage CardImage(const Art& art) {
    QImage image(480, 270, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The multiplier gives the card a seed of its own from the same id: a hash of 10 means hue 10
    // on the poster and 310 on the card.
    PaintField(painter, image.rect(), Seed(art.Id) * 31u);

    const QRect titleBox(24, 24, 432, 170);
    DrawText(painter, titleBox, art.Title, FittedFont(art.Title, titleBox, 48, true),
             Qt::AlignLeft | Qt::AlignTop);
    QFont small("DejaVu Sans");
    small.setPixelSize(18);
    DrawText(painter, QRect(24, 206, 432, 40), art.Year, small, Qt::AlignLeft | Qt::AlignBottom);
    return image;
}

// A record's path, checked to stay under the data folder.
QString Target(const QDir& dataDir, const std::string& relative) {
    const QString path = QString::fromStdString(relative);
    // Only a whole ".." component is refused: "posters/../a.jpg" throws, while "posters/a..b.jpg"
    // passes.
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.split('/').contains(".."))
        throw std::runtime_error("picture path outside the data folder: " + relative);
    return dataDir.filePath(path);
}

void Save(const QImage& image, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "JPG", 85))
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pellumar-sample-art <catalogue.json> <data-dir>\n");
        return 2;
    }
    // A build step: no display is needed or wanted.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Has to follow the variable above, which Qt reads when the application object is built, and
    // to precede the first use of a font.
    QGuiApplication app(argc, argv);

    // An exception from reading, parsing or writing ends the run with status 1 and leaves the
    // pictures already written in place.
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in)
            throw std::runtime_error(std::string("cannot open ") + argv[1]);
        const nlohmann::json catalogue = nlohmann::json::parse(in);
        const QDir dataDir(QString::fromLocal8Bit(argv[2]));

        int drawn = 0;
        for (const auto& film : catalogue.at("films")) {
            // A missing field, or one that is not a string, throws here, so a year written as a
            // number stops the run.
            const Art art{film.at("id").get<std::string>(),
                          QString::fromStdString(film.at("title").get<std::string>()),
                          QString::fromStdString(film.at("orig_title").get<std::string>()),
                          QString::fromStdString(film.at("year").get<std::string>()),
                          QString::fromStdString(film.at("director").get<std::string>())};
            const std::string poster = film.value("poster", std::string());
            // A film may name a poster that the site has lost; its card has to cope.
            if (!poster.empty() && !film.value("poster_file_missing", false)) {
                // Target throws before Save begins, so a refused path creates no folder or file.
                Save(Poster(art), Target(dataDir, poster));
                ++drawn;
            }
            const std::string image = film.value("image", std::string());
            if (!image.empty()) {
                Save(CardImage(art), Target(dataDir, image));
                ++drawn;
            }
        }
        std::printf("drew %d pictures\n", drawn);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pellumar-sample-art: %s\n", e.what());
        return 1;
    }
    return 0;
}

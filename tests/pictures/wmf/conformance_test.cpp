// The shared metafiles from the wild, each loaded as the program loads it, played to the end and drawn at
// the size of LibreOffice's rendering beside it, then compared with that rendering (similarity.h).

#include "pictures/load.h"
#include "pictures/qt/qt_pictures.h"
#include "pictures/render/raster.h"
#include "pictures/wmf/player.h"
#include "pictures/wmf/recording_canvas.h"
#include "similarity.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace orvane::pictures::wmf {
namespace {

namespace fs = std::filesystem;

// Two drawings this alike look the same picture to a person: the corpus's text files, in other fonts than
// LibreOffice's, score up to about 0.25; a missing or misplaced shape costs far more.
constexpr double kAlike = 0.30;

// Where LibreOffice's rendering is not the one to follow, and why; the figures in brackets are this score
// against Wine's GDI, the second reference (bench/conformance/run.sh).
const std::map<std::string, std::string> kLibreOfficeDiffers = {
    {"art__libwmf_cell.wmf", "LibreOffice shows it at a sixth of its placeable size, and there thickens the "
                             "pens and keeps markers that are under a pixel; GDI draws it as we do (0.085)"},
    {"text__libwmf_text.wmf",
     "no window extent: LibreOffice's frame crops the rotated and the longer strings that its drawing bounds "
     "should hold; GDI has no frame for such a file (its player starts at the origin and crops them too, "
     "0.755) and is no reference for its text"},
};

TEST(MetafileConformance, shared_metafiles_draw_whole_and_like_libreoffice) {
    const fs::path dir = fs::path(ORVANE_CORPUS_DIR) / "wmf";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no conformance files at " << dir;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".wmf") continue;
        const std::string name = entry.path().filename().string();
        ++files;
        auto loaded = pictures::loadFile(entry.path().string());
        if (name.starts_with("bad__")) {
            ASSERT_FALSE(loaded.ok()) << name;
            EXPECT_EQ(loaded.error().kind, ErrorKind::NotAPicture) << name;
            continue;
        }
        ASSERT_TRUE(loaded.ok()) << name << ": " << loaded.error().message;
        const Picture& picture = loaded.value();
        ASSERT_EQ(picture.kind, PictureKind::Metafile) << name;
        ASSERT_TRUE(picture.metafile) << name;
        EXPECT_EQ(picture.width, picture.metafile->width()) << name;

        RecordingCanvas counter(picture.width, picture.height, false);
        const PlayReport report =
            playMetafile(*picture.metafile, counter, {0, 0, double(picture.width), double(picture.height)});
        EXPECT_TRUE(report.complete) << name << ": " << (report.error ? report.error->message : "");
        EXPECT_GT(counter.drawCalls, 0u) << name;

        fs::path png = entry.path();
        png.replace_extension(".png");
        const QImage reference(QString::fromStdString(png.string()));
        if (reference.isNull()) continue;
        PlayReport drawnReport;
        const auto rendered =
            render::renderMetafile(*picture.metafile, reference.width(), reference.height(), &drawnReport);
        ASSERT_TRUE(rendered.ok()) << name << ": " << rendered.error().message;
        const QImage drawn = qt::toQImage(rendered.value());
        ASSERT_EQ(drawn.size(), reference.size()) << name;
        EXPECT_TRUE(drawnReport.complete) << name;
        const double score = test::difference(drawn, reference);
        const auto differs = kLibreOfficeDiffers.find(name);
        std::printf("%-40s %5.3f %s\n", name.c_str(), score,
                    differs != kLibreOfficeDiffers.end() ? "(LibreOffice differs)"
                    : score <= kAlike                    ? "alike"
                                                         : "NOT ALIKE");
        if (differs == kLibreOfficeDiffers.end()) {
            EXPECT_LE(score, kAlike) << name;
        }
    }
    EXPECT_GT(files, 0);
}

} // namespace
} // namespace orvane::pictures::wmf

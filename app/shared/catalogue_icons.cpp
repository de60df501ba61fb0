/*
 * Turns the catalogue's icon purposes into icons of the app's set by searching one constant table
 * from the front. The painting function and the QIcon function share that lookup, so a purpose
 * shows the same icon painted directly or set on a button.
 */
#include "shared/catalogue_icons.h"

#include <array>
#include <utility>

namespace {

// A purpose added to the enum needs its row here too: the compiler does not ask for it, and
// without one the lookup falls through to the info icon.
constexpr std::array<std::pair<CatalogueIcon, AppIcon>, 28> kIcons{{
    {CatalogueIcon::search, AppIcon::search},
    {CatalogueIcon::close, AppIcon::close},
    {CatalogueIcon::add, AppIcon::add},
    {CatalogueIcon::share, AppIcon::share},
    {CatalogueIcon::more, AppIcon::moreVert},
    {CatalogueIcon::inventory, AppIcon::inventory},
    {CatalogueIcon::layers, AppIcon::layers},
    {CatalogueIcon::services, AppIcon::miscellaneousServices},
    {CatalogueIcon::store, AppIcon::storefront},
    {CatalogueIcon::check, AppIcon::check},
    {CatalogueIcon::hidden, AppIcon::visibilityOff},
    {CatalogueIcon::edit, AppIcon::edit},
    {CatalogueIcon::remove, AppIcon::deleteOutline},
    {CatalogueIcon::folder, AppIcon::folder},
    {CatalogueIcon::category, AppIcon::category},
    {CatalogueIcon::image, AppIcon::image},
    {CatalogueIcon::gallery, AppIcon::photoLibrary},
    {CatalogueIcon::camera, AppIcon::photoCamera},
    {CatalogueIcon::scanner, AppIcon::qrCodeScanner},
    {CatalogueIcon::download, AppIcon::download},
    {CatalogueIcon::upload, AppIcon::upload},
    {CatalogueIcon::pdf, AppIcon::pictureAsPdf},
    {CatalogueIcon::table, AppIcon::tableChart},
    {CatalogueIcon::filterOff, AppIcon::filterAltOff},
    {CatalogueIcon::lock, AppIcon::lock},
    {CatalogueIcon::cloud, AppIcon::cloudQueue},
    {CatalogueIcon::brokenImage, AppIcon::brokenImage},
}};

}  // namespace

AppIcon catalogueAppIcon(CatalogueIcon icon) {
    // The first row with the purpose wins: camera passes the rows before it and gives photoCamera.
    for (const auto& [purpose, drawn] : kIcons) {
        if (purpose == icon) return drawn;
    }
    // Reached when no row names the purpose, so callers get a drawable icon and need no error
    // path.
    return AppIcon::info;
}

void paintCatalogueIcon(QPainter& painter, const QRectF& rect, CatalogueIcon icon,
                        const QColor& color) {
    paintAppIcon(painter, rect, catalogueAppIcon(icon), color);
}

QIcon catalogueIcon(CatalogueIcon icon, const QColor& color, int size) {
    return appIcon(catalogueAppIcon(icon), color, size);
}

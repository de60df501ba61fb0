#pragma once

#include <QString>
#include <functional>

class CatalogueModel;
class ProviderContainer;

// Over a large catalogue the whole list takes longer to read than the rest of a screen's
// open: the first screen of cards is read apart and handed to `catalogue` while it comes.
// Asked only while the business's whole list is not held yet, and before it is asked, so the
// database reads the page first. A page that comes once `stillWanted` says no is dropped.
void readCatalogueFirstPage(ProviderContainer& container, const QString& businessId,
                            CatalogueModel* catalogue, std::function<bool()> stillWanted);

#pragma once

#include <QWidget>

class ProviderContainer;

// What the root view shows until the sign-in gate exists: the brand and nothing else. It opens
// the database on its worker as the start-up of the data layer would, so the database file is
// created and any failure to open it reaches the crash log.
class StartupPlaceholderPage : public QWidget {
public:
    explicit StartupPlaceholderPage(ProviderContainer& container, QWidget* parent = nullptr);
};

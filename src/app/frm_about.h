#pragma once

#include "core/appcontext.h"

#include <QDialog>

class QLabel;

namespace quorva {

// The About box: product, version and the maker's web address.
class Frm_About : public QDialog {
    Q_OBJECT

public:
    explicit Frm_About(AppContext& ctx, QWidget* parent = nullptr);

    static QString versionLine();
    QUrl makerUrl() const;
    void openMakerSite();

private:
    AppContext& ctx_;
};

} // namespace quorva

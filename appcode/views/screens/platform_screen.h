#pragma once
#include <QString>
#include <QWidget>
#include <vector>

#include "appcode/views/base_screen.h"

namespace rvx {

class Label;
class ScreenTitle;

// A name and its value side by side: the name in white on the left, the value in white at 60 % on
// the right, each wrapping.
class PlatformScreenRow : public QWidget {
    Q_OBJECT
public:
    // row_name_id: the message id of the name, which follows the language.
    PlatformScreenRow(const QString& row_name_id, const QString& value, QWidget* parent = nullptr);
    QString row_name() const;
    QString value() const;
    Label* name_label() const { return name_; }
    Label* value_label() const { return value_; }

private:
    Label* name_;
    Label* value_;
};

// Facts about the running program under "Platform info": its version ("screen_platform"). Its
// content is complete once built.
class ScreenPlatform : public RvxScreen {
    Q_OBJECT
public:
    static constexpr const char* NAME = "screen_platform";

    explicit ScreenPlatform(const QString& name = QString::fromLatin1(NAME), QWidget* parent = nullptr);

    ScreenTitle* title() const { return title_; }
    const std::vector<PlatformScreenRow*>& rows() const { return rows_; }

private:
    ScreenTitle* title_;
    std::vector<PlatformScreenRow*> rows_;
};

}  // namespace rvx

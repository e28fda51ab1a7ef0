#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class TPageControl;

// One page of a TPageControl. A screen's page holds the screen as its only control and
// remembers the screen's class name, so that a screen freed on hide can be built again.
class TTabSheet : public QWidget {
    Q_OBJECT
public:
    TTabSheet(TPageControl* owner, const QString& caption);

    TPageControl* PageControl() const { return FOwner; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption) { FCaption = caption; }
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool visible) { FTabVisible = visible; }
    QString ScreenClass() const { return FScreenClass; }
    void SetScreenClass(const QString& name) { FScreenClass = name; }
    // The sheet's only control, or null.
    QWidget* Control() const;
    // Makes the widget the sheet's only control, filling the sheet.
    void SetControl(QWidget* control);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TPageControl* FOwner;
    QString FCaption;
    QString FScreenClass;
    bool FTabVisible = false;
};

// Pages stacked on each other, at most one visible (the active page); every page has the
// control's full size, shown or not, so that a screen knows its size before it is shown.
// The program's page controls hide their tabs, so there is no tab bar.
class TPageControl : public QWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    TTabSheet* AddPage(const QString& caption);
    int PageCount() const { return static_cast<int>(FPages.size()); }
    TTabSheet* Page(int index) const;
    int IndexOf(const TTabSheet* sheet) const;
    TTabSheet* ActivePage() const { return FActive; }
    // Null shows no page.
    void SetActivePage(TTabSheet* sheet);
    // A free number; screen switching keeps the task bar width here.
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

signals:
    void ActivePageChanged(TTabSheet* sheet);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<TTabSheet*> FPages;
    TTabSheet* FActive = nullptr;
    int FTag = 0;
};

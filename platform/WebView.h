#pragma once
#include <QTextBrowser>
class TWebBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TWebBrowser(QWidget *parent = nullptr) : QTextBrowser(parent) {}
    void Navigate(const QString &url) { setHtml(url.startsWith(QLatin1String("about:")) ? url.mid(6) : url); }
};

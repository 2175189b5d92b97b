#pragma once
#include <QListWidget>
class TJvListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TJvListBox(QWidget *parent = nullptr) : QListWidget(parent) { addItem(QString()); }
    void Refill(int count) { clear(); for (int i = 0; i < count; ++i) addItem(QString::number(i)); }
};

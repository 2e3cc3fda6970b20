#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QString>

class LuImageView;

// One class record of the records grid: the lesson's picture and title, the teacher, the class
// time, the diamonds earned and an MVP mark. The picture is asked for only once the tile is painted.
class LuCourseRecordItemButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit LuCourseRecordItemButton(QWidget* parent = nullptr);

    void setClassSchId(int classSchId);
    int classSchId() const { return m_classSchId; }
    void setImageUrl(const QString& url);
    void setTitle(const QString& title);
    void setTeacherName(const QString& name);
    void setClassTime(const QString& time);
    void setAwardCount(int count);
    void setMvp(bool mvp);

    QString title() const { return m_title; }
    bool isMvp() const { return m_mvp; }
    // The diamond and MVP pictures it paints: one decoded copy shared by every tile.
    QPixmap diamondPicture() const { return m_diamondPixmap; }
    QPixmap mvpPicture() const { return m_mvpPixmap; }
    // The view of the lesson picture, made on first use: at the tile's first paint, or here.
    LuImageView* imageView();
    // The teacher's name as painted: a name of six characters or more is cut to five and "...".
    static QString shownTeacherName(const QString& name);

signals:
    void sigItemClicked(int classSchId);

public slots:
    void slot_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeImageView();

    int m_classSchId = -1;
    QString m_title;
    QString m_teacherName;
    QString m_classTime;
    int m_awardCount = 0;
    bool m_mvp = false;
    QString m_imageUrl;
    LuImageView* m_imageView = nullptr;
    bool m_imageViewComing = false;
    QPixmap m_diamondPixmap;
    QPixmap m_mvpPixmap;
    float m_scale = 1.0f;
};

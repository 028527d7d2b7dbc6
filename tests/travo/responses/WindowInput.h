#pragma once
// A user's typing and clicks in the response windows.

#include "travo/frame/Procedure.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

namespace responsestest {

// Types a text into an entry and leaves it, as a user does.
inline void type(travo::Procedure &p, const char *name, const QString &text)
{
    auto *e = p.control<QLineEdit>(name);
    ASSERT_TRUE(e) << name;
    e->setFocus();
    e->setText(text);
    e->setModified(true);
    QMetaObject::invokeMethod(e, "editingFinished");
}

// Clicks a button, which must be there and enabled.
inline void click(travo::Procedure &p, const char *name)
{
    auto *b = p.control<QPushButton>(name);
    ASSERT_TRUE(b) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace responsestest

// A form embedded in a container of a shown window, used as a person uses it.
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "maintenance/form_embed.h"
#include "maintenance/maintenance_support.h"

namespace mat::test {
namespace {

// A small form of its own: a text box and a button.
struct Form : QWidget {
  Form() {
    setObjectName("frmChild");
    setWindowTitle("Child");
    auto* layout = new QVBoxLayout(this);
    txt = new QLineEdit(this);
    txt->setObjectName("txtName");
    cmd = new QPushButton("OK", this);
    cmd->setObjectName("cmdOK");
    layout->addWidget(txt);
    layout->addWidget(cmd);
    resize(150, 80);
  }
  QLineEdit* txt;
  QPushButton* cmd;
};

class FormEmbedTest : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    host.setObjectName("fmHost");
    host.resize(420, 300);
    txtFirst = new QLineEdit(&host);
    txtFirst->setObjectName("txtFirst");
    txtFirst->setGeometry(10, 10, 100, 24);
    fraBox = new QFrame(&host);
    fraBox->setObjectName("fraBox");
    fraBox->setGeometry(10, 50, 320, 200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  }

  QWidget host;
  QLineEdit* txtFirst = nullptr;
  QFrame* fraBox = nullptr;
};

TEST_F(FormEmbedTest, ShowFormInFillsTheContainerAndWorksInsideIt) {
  auto* form = new Form;  // owned by the container once embedded
  form->show();           // a window of its own until embedded
  ASSERT_TRUE(form->isWindow());
  ShowFormIn(form, fraBox);

  EXPECT_EQ(form->parentWidget(), fraBox);
  EXPECT_FALSE(form->isWindow());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->geometry(), QRect(0, 0, 320, 200));
  EXPECT_EQ(form->window(), &host);
  EXPECT_GE(ui.doEventsCalls, 2);

  // A person clicks the embedded button and tabs from the host's box into the form.
  QSignalSpy clicked(form->cmd, &QPushButton::clicked);
  QTest::mouseClick(form->cmd, Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 1);
  QTest::mouseClick(txtFirst, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), txtFirst);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form->txt);
  QTest::keyClicks(QApplication::focusWidget(), "abc");
  EXPECT_EQ(form->txt->text(), "abc");
}

TEST_F(FormEmbedTest, SetFormParentKeepsAShownFormShownAndAHiddenOneHidden) {
  auto* shown = new Form;
  shown->show();
  SetFormParent(shown, fraBox);
  EXPECT_EQ(shown->parentWidget(), fraBox);
  EXPECT_TRUE(shown->isVisible());

  auto* hidden = new Form;
  SetFormParent(hidden, fraBox);
  EXPECT_EQ(hidden->parentWidget(), fraBox);
  EXPECT_FALSE(hidden->isVisible());

  SetFormParent(nullptr, fraBox);
  SetFormParent(hidden, nullptr);
  ShowFormIn(hidden, nullptr);
  EXPECT_EQ(hidden->parentWidget(), fraBox);
}

}  // namespace
}  // namespace mat::test

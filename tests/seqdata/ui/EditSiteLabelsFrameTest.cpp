/*
 * Checks the frame for labelling sites without showing it: clearing empties both inputs, and the
 * captions are fixed texts.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "data/ui/EditSiteLabelsFrame.h"

namespace kest {

TEST(EditSiteLabelsFrame, ClearEmptiesTheLabelAndTheSiteList) {
  TEditSiteLabelsFrame frame;
  frame.LabelEdit->setText(QStringLiteral("a"));
  // The text spans several lines, so clearing has to remove more than the first.
  frame.SitesMemo->setPlainText(QStringLiteral("1, 2,\n3,\n10"));
  frame.Clear();
  EXPECT_TRUE(frame.LabelEdit->text().isEmpty());
  EXPECT_TRUE(frame.SitesMemo->toPlainText().isEmpty());
}

TEST(EditSiteLabelsFrame, Captions) {
  TEditSiteLabelsFrame frame;
  EXPECT_EQ(frame.Label1->text(), QStringLiteral("Label"));
  EXPECT_EQ(frame.Label2->text(), QStringLiteral("Sites (comma separated list)"));
  EXPECT_EQ(frame.ApplyBtn->text(), QStringLiteral("Apply"));
  EXPECT_EQ(frame.HighlighLabelledSitesCBox->text(), QStringLiteral("Highlight Labelled Sites"));
  // The input takes a single character, so a site label cannot be longer than that.
  EXPECT_EQ(frame.LabelEdit->maxLength(), 1);
}

}  // namespace kest

// The label: text in its own colours, wrapped at blanks within its width; a carriage return
// starts a new line. The text is shown as it is ("&" has no meaning in a label, so that a
// file name is shown literally). A label never takes the focus.
#pragma once

#include <string>

#include "forms/control.h"

namespace forms {

class Label : public Control {
  public:
    Label(Window& window, const ControlDef& def);

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); }

    bool canFocus() const override { return false; }
    void draw(Surface& surface, const DrawContext& context) const override;

  private:
    std::string caption_;
};

}  // namespace forms

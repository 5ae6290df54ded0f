// The command button: a caption with an access key, pressed by a click, Enter or Space
// while focused, or its access key; a press raises Click.
#pragma once

#include <source_location>
#include <string>

#include "forms/access_text.h"
#include "forms/control.h"

namespace forms {

class CommandButton : public Control {
  public:
    CommandButton(Window& window, const ControlDef& def);

    /// The caption as defined, "&" included.
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    /// Presses the button: raises Click (nothing when disabled).
    void press();

    char accessKey() const override { return accessText_.key(); }
    void activate() override { press(); }
    void draw(Surface& surface, const DrawContext& context) const override;
    bool key(const KeyEvent& key) override;
    void mouse(const MouseEvent& mouse, int x, int y) override;

  private:
    std::string caption_;
    AccessText accessText_;
};

}  // namespace forms

// Named images a mod places on the screen, drawn by a scene of the framework's menu movie of
// its own. The whole list goes to the movie as one text whenever it changes; nothing is
// created in the game while the list stays empty.
#pragma once

#include "engine/movie_store.h"
#include "sys/result.h"
#include "sys/string.h"
#include "sys/vec.h"

namespace mirel::overlay {

struct Image {
    String name;
    float x = 0, y = 0, width = 0, height = 0;
};

// The scene's name and id for the module at position `index` among those the host loads.
// Ids lie past every id a menu movie may take, so the two never clash within one module.
String images_scene_name(u32 index);
u32 images_movie_id(u32 index);
i32 images_scene_depth(u32 index);

// One line per image, in the order added: name, x, y, width, height separated by tabs, the
// numbers in their shortest decimal form.
void append_update_text(String& out, const Vec<Image>& images);

class ImageOverlay {
  public:
    explicit ImageOverlay(engine::MovieShelf& shelf) : shelf_(shelf) {}
    ImageOverlay(const ImageOverlay&) = delete;
    ImageOverlay& operator=(const ImageOverlay&) = delete;

    // Adds the image, or moves and resizes the one of that name. `InvalidArgument` for an
    // empty name, one holding a tab, line break or NUL, or a number that is not finite.
    Status show(Str name, float x, float y, float width, float height);
    // `NotFound` when no image has that name.
    Status remove(Str name);
    // Empties the list (unload); the movie itself goes with the shelf.
    void clear() {
        images_.clear();
        text_stale_ = true;
    }
    const Vec<Image>& images() const { return images_; }

    // Once per tick, after the menus.
    void tick(u64 now);

  private:
    enum class Scene : u8 { none, loading, ready };

    engine::MovieShelf& shelf_;
    Vec<Image> images_;
    // The list's text, built again only after a change: a tick with the same list only
    // compares it with the last one handed over.
    String text_;
    bool text_stale_ = false;
    String last_text_;
    Scene scene_ = Scene::none;
    bool failed_ = false;
    engine::GameMovie movie_;
};

} // namespace mirel::overlay

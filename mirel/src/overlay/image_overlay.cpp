#include "overlay/image_overlay.h"

#include "config/float_text.h"
#include "log/log.h"
#include "resources/embedded.h"
#include "sys/format.h"
#include "sys/link.h"

#include <bit>

namespace mirel::overlay {
namespace {

constexpr Str menu_movie_path = "movies/menu.gfx";
constexpr Str images_function = "root.mirel_images";
constexpr u32 movie_id_base = 0x4D49524C; // "MIRL", as the menus'
// Beyond the last id a menu movie may move on to.
constexpr u32 images_id_offset = engine::movie_id_tries * engine::movie_id_step;
constexpr i32 images_depth_offset = 256;

bool finite(float v) {
    return ((std::bit_cast<u32>(v) >> 23) & 0xFF) != 0xFF;
}

bool fit_for_a_line(Str name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == '\t' || c == '\n' || c == '\r' || c == '\0') return false;
    return true;
}

} // namespace

String images_scene_name(u32 index) {
    String name;
    format_into(name, "mirel_images_{}", index);
    return name;
}

u32 images_movie_id(u32 index) {
    return movie_id_base + images_id_offset + (index & 0xFFFF);
}

i32 images_scene_depth(u32 index) {
    return i32(index) + images_depth_offset;
}

void append_update_text(String& out, const Vec<Image>& images) {
    for (usize i = 0; i < images.size(); ++i) {
        const Image& image = images[i];
        if (i) out.push('\n');
        out.append(image.name);
        for (float v : {image.x, image.y, image.width, image.height}) {
            out.push('\t');
            config::append_shortest(out, v);
        }
    }
}

Status ImageOverlay::show(Str name, float x, float y, float width, float height) {
    if (!fit_for_a_line(name))
        return Error::invalid_argument("an image name must not be empty or hold a tab, a line "
                                       "break or a NUL");
    if (!finite(x) || !finite(y) || !finite(width) || !finite(height))
        return Error::invalid_argument("an image's place and size must be finite numbers");
    text_stale_ = true;
    for (Image& image : images_)
        if (image.name.view() == name) {
            image.x = x, image.y = y, image.width = width, image.height = height;
            return {};
        }
    images_.push(Image{String(name), x, y, width, height});
    return {};
}

Status ImageOverlay::remove(Str name) {
    for (usize i = 0; i < images_.size(); ++i)
        if (images_[i].name.view() == name) {
            images_.erase(i);
            text_stale_ = true;
            return {};
        }
    return Error::not_found();
}

void ImageOverlay::tick(u64) {
    if (failed_) return;
    if (text_stale_) {
        text_.clear();
        append_update_text(text_, images_);
        text_stale_ = false;
    }
    if (text_.view() == last_text_.view()) return;

    u32 index = link::mod_position().index;
    if (scene_ == Scene::none) {
        String name = images_scene_name(index);
        engine::MovieLoad load;
        load.name = name;
        load.id = images_movie_id(index);
        load.depth = images_scene_depth(index);
        load.bytes = resources::find(menu_movie_path);
        Result<engine::GameMovie> loaded = engine::load_movie(load);
        if (!loaded) {
            log::write("images: can't be shown: {}", loaded.error().what());
            failed_ = true;
            return;
        }
        movie_ = loaded.take();
        shelf_.add(movie_.movie);
        scene_ = Scene::loading;
    }
    if (scene_ == Scene::loading) {
        Result<engine::Readiness> readiness = engine::poll_readiness(movie_);
        if (!readiness) {
            log::write("images: can't be shown: {}", readiness.error().what());
            failed_ = true;
            return;
        }
        if (readiness.value() == engine::Readiness::loading) return;
        scene_ = Scene::ready;
    }

    engine::MovieArg arg = engine::MovieArg::string(text_);
    switch (engine::call_root(movie_, images_function, &arg, 1)) {
    case engine::CallOutcome::not_reachable:
        return;
    case engine::CallOutcome::refused:
        log::write("images: the movie didn't take the update");
        break;
    case engine::CallOutcome::taken:
        break;
    }
    last_text_.clear();
    last_text_.append(text_);
}

} // namespace mirel::overlay

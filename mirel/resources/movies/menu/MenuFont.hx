// The regular weight of the menu's text.
@:build(FontSubset.embed("DejaVuSans.ttf"))
class MenuFont extends flash.text.Font {}

// The bold weight: titles and the selected row.
@:build(FontSubset.embed("DejaVuSans-Bold.ttf"))
class MenuFontBold extends flash.text.Font {}

// The one face of speech lines: bubbles, labels and subtitles.
@:build(FontSubset.embed("DejaVuSans.ttf"))
class SpeechFont extends flash.text.Font {}

/music/a.mp3
/music/b ü.mp3

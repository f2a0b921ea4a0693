BATCH 'a', 'sub\b.txt' DELAY = 0
END

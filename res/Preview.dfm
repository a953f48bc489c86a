object PreviewForm: TPreviewForm
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'Velumo'
  ClientHeight = 112
  ClientWidth = 152
  Color = clBlack
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clBlack
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poDesigned
  Visible = True
  OnCreate = FormCreate
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 10
    Top = 10
    Width = 39
    Height = 160
    Alignment = taCenter
    Caption = ' '
    Color = clBlack
    Font.Charset = ANSI_CHARSET
    Font.Color = clTeal
    Font.Height = -133
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentColor = False
    ParentFont = False
    Transparent = True
  end
  object Label2: TLabel
    Left = 10
    Top = 60
    Width = 39
    Height = 160
    Alignment = taCenter
    Caption = ' '
    Color = clBlack
    Font.Charset = ANSI_CHARSET
    Font.Color = clTeal
    Font.Height = -133
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentColor = False
    ParentFont = False
    Transparent = True
  end
  object Timer1: TTimer
    Interval = 100
    OnTimer = Timer1Timer
  end
  object Timer2: TTimer
    Interval = 300000
    OnTimer = Timer2Timer
  end
end
